// The splash window shown once at start-up, and the texts it shares with the About window.
#pragma once

#include <QDialog>

class QLabel;

namespace corvane {

class PlatformServices;
class ResourceWindow;

// The product's notice and terms, and the line of credits.
extern const char* const kLegalNotice;
extern const char* const kCredits;

// A heading: the application title in large type, with the logo at (logoX, logoY).
void AddTitleHeading(QWidget& window, const QPixmap& logo, double pointSize, QPoint logoAt);

// A horizontal rule, height pixels thick, from x0 to x1 at y.
QWidget* AddRule(QWidget& window, const char* name, int x0, int x1, int y, int height);

class SplashWindow : public QDialog {
    Q_OBJECT

  public:
    SplashWindow(PlatformServices& services, const ResourceWindow& resources,
                 QWidget* parent = nullptr);
};

}  // namespace corvane
