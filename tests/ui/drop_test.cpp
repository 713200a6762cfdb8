// The drop rule: moving a module to an empty cell, and connecting two modules through the
// "Make connection" dialog, feedback question included; and the routes the lines take.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "editor/platform/help.h"
#include "editor/ui/connect.h"
#include "ui_testing.h"

using namespace corvane;

namespace {

QAbstractButton* Button(QDialog& dialog, const QString& name) {
    return dialog.findChild<QAbstractButton*>(name);
}

// Buttons count from 1, as InputSource does: clicking input 4 here is what fills InputSource[4] in
// the patch.
QAbstractButton* Input(QDialog& dialog, int i) {
    return Button(dialog, QStringLiteral("optDestinationInput%1").arg(i));
}

QAbstractButton* Output(QDialog& dialog, int o) {
    return Button(dialog, QStringLiteral("optSourceOutput%1").arg(o));
}

// How one input button of the dialog looks.
QString State(QAbstractButton* button) {
    // isVisibleTo asks whether the button would show if its window did, so this works on a dialog
    // that is not on screen, where isVisible would be false for every button.
    if (!button->isVisibleTo(button->window())) return QStringLiteral("hidden");
    // Disabled reads as "taken", and a checked button gets a suffix, so an enabled and checked one
    // gives "free selected".
    QString state = button->isEnabled() ? QStringLiteral("free") : QStringLiteral("taken");
    if (button->isChecked()) state += QStringLiteral(" selected");
    return state;
}

}  // namespace

// The tests drive the window through DropOnCell while the onDialog callback plays the user. The
// callback runs inside that call, so it only collects values in locals, which are compared once
// the drop has returned: a failing QCOMPARE leaves with a bare return, which a lambda returning
// int cannot hold.
class DropTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void init() {
        SetUpBed();
        window_ = StartedWindow(*services_);
        // Dialogs recorded while the window started are dropped, so that a test sees only its own.
        services_->dialogs.clear();
    }
    void cleanup() {
        // The bed is taken down before the check, because QVERIFY2 returns at once when it fails.
        const QString unexpected = TearDownBed();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    void dropOnEmptyCellMovesTheModuleAndItsConnections() {
        // A reference to the window's live patch: the comparisons after the drop see its result,
        // and anything written here bypasses the window until RedrawAll.
        Patch& cells = window_->State().Cells;
        PlaceModule(cells, 0, kOscillator);
        cells[0].Identifier = "Bass";
        cells[0].Params[kOscWaveform] = 2;
        // A SourceRef is a cell and an output, so {0, 2} here is the module's second output into
        // its own input 5. The move must change both the cell that holds it and the cell it names,
        // giving {9, 2} in cells[9].
        cells[0].InputSource[5] = {0, 2};  // its own feedback follows it too
        PlaceModule(cells, 1, kLowPassFilter);
        cells[1].InputSource[1] = {0, 1};
        cells[1].InputSource[2] = {0, 2};
        window_->RedrawAll();
        // The oscillator in column 0 feeds the filter in column 1, so the line starts out forward.
        // The same connection must change colour after the move.
        QCOMPARE(ConnectionRoutes(cells)[1].Colour, kForwardColour);

        window_->DropOnCell(0, 9);
        QCOMPARE(cells[0].TypeCode, kEmptyCell);
        QCOMPARE(cells[9].TypeCode, kOscillator);
        QCOMPARE(cells[9].Identifier, std::string("Bass"));
        QCOMPARE(cells[9].Params[kOscWaveform], 2);
        QCOMPARE(cells[9].InputSource[5], (SourceRef{9, 2}));
        QCOMPARE(cells[1].InputSource[1], (SourceRef{9, 1}));
        QCOMPARE(cells[1].InputSource[2], (SourceRef{9, 2}));
        // The filter's lines now come back from the bottom row, below it, in blue.
        for (const ConnectionRoute& route : ConnectionRoutes(cells)) {
            // Cell 9 is in the last column, to the right of the filter, and the feedback line
            // counts as backward too, so the loop needs no exception.
            QCOMPARE(route.Colour, kBackwardColour);
            QCOMPARE(route.Points[2].y(), 152);
        }
        QVERIFY(services_->dialogs.isEmpty());
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - (Untitled)*"));
        QVERIFY(window_->findChild<QLabel*>(QStringLiteral("lblScreenLabel9"))->isVisible());
        QVERIFY(!window_->findChild<QLabel*>(QStringLiteral("lblScreenLabel0"))->isVisible());
    }

    void dropOnOccupiedCellOffersOnlyFreeInputs() {
        Patch& cells = window_->State().Cells;
        PlaceModule(cells, 0, kOscillator);
        PlaceModule(cells, 1, kLowPassFilter);
        PlaceModule(cells, 5, kEnvelopeGenerator);
        // One output may feed several inputs, but an input holds one source, so these two become
        // "taken".
        cells[1].InputSource[1] = {5, 1};
        cells[1].InputSource[2] = {5, 1};

        QStringList inputs, outputs;
        bool okEnabled = false;
        QString title;
        services_->onDialog = [&](QDialog& dialog) {
            title = dialog.windowTitle();
            // The states are read before the clicks below, which change the selection.
            for (int i = 1; i <= 5; ++i) inputs << State(Input(dialog, i));
            for (int o = 1; o <= 2; ++o)
                outputs << Output(dialog, o)->text() + " " + State(Output(dialog, o));
            okEnabled = Button(dialog, QStringLiteral("cmdOK"))->isEnabled();
            Output(dialog, 2)->click();
            Input(dialog, 4)->click();
            Button(dialog, QStringLiteral("cmdOK"))->click();
            return dialog.result();
        };
        window_->DropOnCell(0, 1);
        QCOMPARE(services_->dialogs, QStringList{QStringLiteral("frmConnect")});
        QCOMPARE(title, QStringLiteral("Make connection"));
        // Cell 5 holds inputs 1 and 2, so the first free one, 3, starts out selected. With the
        // main output selected as well, OK is enabled before any click.
        QCOMPARE(inputs, (QStringList{"taken", "taken", "free selected", "free", "free"}));
        QCOMPARE(outputs, (QStringList{"Main output free selected", "Sync output free"}));
        QVERIFY(okEnabled);
        QCOMPARE(cells[1].InputSource[4], (SourceRef{0, 2}));
        // Input 3 was selected at first and must stay empty once the choice has moved to 4.
        QCOMPARE(cells[1].InputSource[3], SourceRef{});
        QCOMPARE(window_->State().PendingSource.Cell, kNoSource);
        QVERIFY(window_->State().Modified);
    }

    void theDialogShowsEachModuleAsItsCellDoes() {
        Patch& cells = window_->State().Cells;
        PlaceModule(cells, 0, kOscillator);
        PlaceModule(cells, 1, kOscillator);
        cells[0].Params[kOscWaveform] = 0;  // sawtooth
        cells[1].Params[kOscWaveform] = 1;  // sine
        QImage source, destination;
        QString names;
        services_->onDialog = [&](QDialog& dialog) {
            // Besides returning the picture, each call appends the label's accessible name, so the
            // order of the calls below makes up the string compared at the end.
            auto picture = [&dialog, &names](const char* name) {
                auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
                names += QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name) +
                         QLatin1Char('|');
                return label->pixmap().toImage();
            };
            source = picture("imgSourceIcon");
            // Only the arrow's name matters here; its picture is dropped.
            picture("imgArrow");
            destination = picture("imgDestinationIcon");
            return int(QDialog::Rejected);
        };
        window_->DropOnCell(0, 1);
        QCOMPARE(names, QStringLiteral("From Oscillator|to|To Oscillator|"));
        // A sawtooth and a sine: two pictures, where the bare module picture would be one.
        QVERIFY(!source.isNull());
        QVERIFY(source != destination);
    }

    void cancelInTheDialogConnectsNothing() {
        Patch& cells = window_->State().Cells;
        PlaceModule(cells, 2, kOscillator);
        PlaceModule(cells, 3, kFileDump);
        services_->onDialog = [](QDialog&) { return QDialog::Rejected; };
        window_->DropOnCell(2, 3);
        QVERIFY(!cells[3].IsConnected(1));
        // Placing modules straight into the patch does not set the mark, so only the cancelled
        // drop could have done so.
        QVERIFY(!window_->State().Modified);
    }

    void dropOnItselfAsksAboutFeedback_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");
        QTest::newRow("named, No")
            << "Lead" << false << "Do you really want module 'Lead' to feed back on to itself?";
        QTest::newRow("unnamed, Yes")
            << "" << true << "Do you really want this module to feed back on to itself?";
    }
    void dropOnItselfAsksAboutFeedback() {
        QFETCH(QString, identifier);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        Patch& cells = window_->State().Cells;
        PlaceModule(cells, 4, kOscillator);
        cells[4].Identifier = identifier.toStdString();
        // The answer to the feedback question, which comes before the dialog: after No, no dialog
        // opens at all.
        services_->yesNo = {answer};
        services_->onDialog = [](QDialog& dialog) {
            Output(dialog, 2)->click();
            Input(dialog, 5)->click();
            dialog.accept();
            return dialog.result();
        };
        window_->DropOnCell(4, 4);
        QCOMPARE(services_->questions, QStringList{question});
        QCOMPARE(services_->dialogs.size(), answer ? 1 : 0);
        QCOMPARE(cells[4].InputSource[5], (answer ? SourceRef{4, 2} : SourceRef{}));
        const auto routes = ConnectionRoutes(cells);
        // Only a Yes leaves a connection; after No the list is empty and has no element 0.
        if (answer) QCOMPARE(routes.at(0).Colour, kBackwardColour);
    }

    void dialogWithNothingToConnectAllowsOnlyCancel_data() {
        QTest::addColumn<int>("sourceType");
        QTest::addColumn<int>("destinationType");
        QTest::newRow("every input taken") << int(kOscillator) << int(kEnvelopeGenerator);
        QTest::newRow("source without outputs") << int(kFileDump) << int(kLowPassFilter);
    }
    void dialogWithNothingToConnectAllowsOnlyCancel() {
        QFETCH(int, sourceType);
        QFETCH(int, destinationType);
        Patch& cells = window_->State().Cells;
        PlaceModule(cells, 0, sourceType);
        PlaceModule(cells, 7, destinationType);
        PlaceModule(cells, 8, kOscillator);
        // The envelope generator's input gets cell 8 as its source, which leaves nothing free to
        // choose.
        if (destinationType == kEnvelopeGenerator) cells[7].InputSource[1] = {8, 1};
        // A copy taken after the setup, so that the last check compares the patch from just before
        // the drop.
        const Patch before = cells;
        // Each flag starts at the opposite of what is expected, so the checks also fail if the
        // dialog never opens.
        bool okEnabled = true, anySelected = true, cancelEnabled = false;
        services_->onDialog = [&](QDialog& dialog) {
            okEnabled = Button(dialog, QStringLiteral("cmdOK"))->isEnabled();
            cancelEnabled = Button(dialog, QStringLiteral("cmdCancel"))->isEnabled() &&
                            Button(dialog, QStringLiteral("cmdHelp"))->isEnabled();
            anySelected = false;
            for (int i = 1; i <= 5; ++i) anySelected = anySelected || Input(dialog, i)->isChecked();
            Button(dialog, QStringLiteral("cmdCancel"))->click();
            return dialog.result();
        };
        window_->DropOnCell(0, 7);
        QVERIFY(!okEnabled);
        QVERIFY(!anySelected);
        QVERIFY(cancelEnabled);
        QVERIFY(SamePatch(cells, before));
    }

    void connectDialogHelpOpensItsTopic() {
        Patch& cells = window_->State().Cells;
        PlaceModule(cells, 0, kOscillator);
        PlaceModule(cells, 1, kOscillator);
        // Built directly rather than through a drop, so it can be examined here without a
        // callback.
        ConnectDialog dialog(*services_, window_->Resources(), cells, 0, 1);
        QCOMPARE(dialog.size(), QSize(384, 168));
        Button(dialog, QStringLiteral("cmdHelp"))->click();
        QVERIFY(OpenHelpWindow() && OpenHelpWindow()->isVisible());
        QCOMPARE(OpenHelpWindow()->CurrentTopic(), 34);
        // Opening help leaves the dialog as it was, with its first free input still selected.
        QCOMPARE(dialog.SelectedInput(), 1);
    }

    // Columns are 76 apart and rows 64, and a module's inputs and outputs 6. Output 1 of cell 0 is
    // at (65, 36), so that of cell 3 is at x = 65 + 3 * 76 = 293; input 2 of cell 2 is at (31 + 2
    // * 76, 36 + 6) = (183, 42).
    void routesRunForwardStraightAndBackwardBelowTheLowerRow_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("destination");
        QTest::addColumn<int>("input");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QColor>("colour");
        // A line leaves 8 to the right of its output and arrives from 8 to the left of its input;
        // a forward one runs straight between those two points.
        QTest::newRow("2 to 3, forward")
            << 2 << 1 << 3 << 1 << QList<QPoint>{{217, 36}, {225, 36}, {251, 36}, {259, 36}}
            << kForwardColour;
        QTest::newRow("3 to 2, top row")
            << 3 << 1 << 2 << 2
            << QList<QPoint>{{293, 36}, {301, 36}, {301, 88}, {175, 88}, {175, 42}, {183, 42}}
            << kBackwardColour;
        // Both cells are in column 2, which already counts as backward. As the source is in the
        // bottom row, the line passes below that row, at 152 instead of 88.
        QTest::newRow("7 to 2, bottom row")
            << 7 << 2 << 2 << 5
            << QList<QPoint>{{217, 106}, {225, 106}, {225, 152}, {175, 152}, {175, 60}, {183, 60}}
            << kBackwardColour;
        QTest::newRow("itself") << 0 << 1 << 0 << 1 << QList<QPoint>{{65, 36}, {73, 36}, {73, 88},
                                                                     {23, 88}, {23, 36}, {31, 36}}
                                << kBackwardColour;
        // Columns alone decide the direction: 0 to 1 is forward although the line climbs a row,
        // from y = 100 to 48.
        QTest::newRow("5 to 1, forward across rows")
            << 5 << 1 << 1 << 3 << QList<QPoint>{{65, 100}, {73, 100}, {99, 48}, {107, 48}}
            << kForwardColour;
    }
    void routesRunForwardStraightAndBackwardBelowTheLowerRow() {
        QFETCH(int, source);
        QFETCH(int, output);
        QFETCH(int, destination);
        QFETCH(int, input);
        QFETCH(QList<QPoint>, points);
        QFETCH(QColor, colour);
        const ConnectionRoute route = RouteConnection(source, output, destination, input);
        QCOMPARE(QList<QPoint>(route.Points.begin(), route.Points.end()), points);
        QCOMPARE(route.Colour, colour);
    }
};

QTEST_MAIN(DropTest)
#include "drop_test.moc"
