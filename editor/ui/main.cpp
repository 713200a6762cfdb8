// CORVEDIT: the patch editor. An optional argument names a project to open after start-up.
#include <QApplication>

#include "help.h"
#include "orla.h"
#include "services.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    corvane::UiServices services;
    int status = 0;
    {
        corvane::MainWindow window(services);
        const QStringList arguments = QApplication::arguments();
        window.StartUp(arguments.size() > 1 ? arguments.at(1) : QString());
        status = QApplication::exec();
    }
    corvane::CloseHelp();
    return status;
}
