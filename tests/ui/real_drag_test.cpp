// One real drag on a real X server: the pointer is pressed on a module's icon, moved onto an
// empty cell and released there, and the module moves.
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "editor/platform/help.h"
#include "ui_testing.h"

using namespace corvane;

// Sets up two connected modules in a live window, then lets a separate xdotool process play a
// timed chain of pointer commands while the test's event loop runs so that the window can react.
// The checks wait for the module to arrive and for the process to exit before they look at the
// state left behind.
class RealDragTest : public QObject {
    Q_OBJECT

  private slots:
    void draggingAnIconOntoAnEmptyCellMovesTheModule() {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        QVERIFY2(!xdotool.isEmpty(), "xdotool is needed to move the pointer");
        ScratchFolder scratch;
        ScriptedPlatform services;
        auto window = StartedWindow(services);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Patch& cells = window->State().Cells;
        PlaceModule(cells, 0, kOscillator);
        PlaceModule(cells, 1, kLowPassFilter);
        // Gives the move a reference to carry along: {0, 1} here must read {8, 1} once cell 0 has
        // moved to cell 8.
        cells[1].InputSource[1] = {0, 1};
        window->RedrawAll();

        // xdotool takes screen coordinates, hence the mapping to global.
        const QPoint from = Icon(*window, 0)->mapToGlobal(QPoint(16, 16));
        const QPoint to = Icon(*window, 8)->mapToGlobal(QPoint(16, 16));
        auto at = [](QPoint p) {
            return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())};
        };
        QStringList steps = at(from);
        steps << "sleep"
              << "0.3"
              << "mousedown"
              << "1"
              << "sleep"
              << "0.2";
        // With the button down, 6 + 6 = 12 pixels of Manhattan length exceeds Qt's default drag
        // distance of 10.
        steps << at(from + QPoint(6, 6)) << "sleep"
              << "0.3";
        steps << at((from + to) / 2) << "sleep"
              << "0.3";
        steps << at(to) << "sleep"
              << "0.3";
        steps << at(to + QPoint(1, 1)) << "sleep"
              << "0.3"
              << "mouseup"
              << "1";
        QProcess pointer;
        pointer.start(xdotool, steps);
        QVERIFY(pointer.waitForStarted());

        // Polling keeps events flowing to the window; a blocking wait on the process would stall
        // the drag.
        QTRY_VERIFY_WITH_TIMEOUT(cells[8].TypeCode == kOscillator, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(pointer.state(), QProcess::NotRunning, 10000);
        QCOMPARE(pointer.exitCode(), 0);
        QCOMPARE(cells[0].TypeCode, kEmptyCell);
        QCOMPARE(cells[1].InputSource[1], (SourceRef{8, 1}));
        QVERIFY(window->State().Modified);
        // The release ended the drag: no menu was popped up and nothing was asked.
        QVERIFY2(services.unexpected.isEmpty(), qPrintable(services.unexpected.join("; ")));
        QVERIFY(services.popups.isEmpty());
        window.reset();
        CloseHelp();
    }
};

QTEST_MAIN(RealDragTest)
#include "real_drag_test.moc"
