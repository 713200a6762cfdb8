// The main window: start-up, caption, menus, placing, deleting, disconnecting, the file
// commands and closing, with every question answered by a script.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "editor/dialogs/forms.h"
#include "editor/model/paths.h"
#include "editor/model/preferences.h"
#include "editor/model/project_file.h"
#include "editor/model/recovery.h"
#include "editor/model/settings.h"
#include "editor/platform/help.h"
#include "editor/ui/resource.h"
#include "ui_testing.h"

using namespace corvane;

namespace {

// Takes the picture set on the label, without anything the widget paints around it, as an image
// that compares pixel by pixel.
QImage Picture(const QLabel* label) {
    return label->pixmap().toImage();
}

QLabel* Label(MainWindow& window, int cell) {
    return window.findChild<QLabel*>(QStringLiteral("lblScreenLabel%1").arg(cell));
}

QAction* MenuItem(MainWindow& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

// Writes the module straight into the state, past the commands. The project does not count as
// modified afterwards, so a test that needs unsaved changes calls SetModified(true) itself.
void Place(MainWindow& window, int cell, int typeCode, const char* identifier = "") {
    PlaceModule(window.State().Cells, cell, typeCode);
    window.State().Cells[cell].Identifier = identifier;
    window.RedrawAll();
}

}  // namespace

// Runs the whole main window against scripted services. Answers are put in before the step that
// asks for them: yesNo and yesNoCancel for questions, saveNames and openNames for the file
// dialogs, onPopup and onDialog for menus and dialogs. What the window asked or reported is then
// read back from questions, notices, errors, popups and dialogs. Patches are mostly written
// directly into State().Cells, and the settings, read and written with GetIni and PutIni, carry
// values from one window to the next.
class MainWindowTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    // No window is started here, because several tests have to write settings, a palette or a
    // dialog script before the window starts.
    void init() { SetUpBed(); }
    void cleanup() {
        const QString unexpected = TearDownBed();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    void startUpShowsTheEmptyGridUnderAnUntitledCaption() {
        bool shownAfterMainWindow = false;
        MainWindow* window = nullptr;
        services_->onDialog = [&](QDialog& dialog) {
            // window is still null while the constructor runs, so a splash shown that early would
            // leave this false. It becomes true only if the main window is already on screen with
            // its caption set.
            shownAfterMainWindow = window && window->isVisible() &&
                                   window->windowTitle() == QLatin1String("Corvane - (Untitled)");
            return dialog.objectName() == QLatin1String("frmSplash") ? QDialog::Accepted
                                                                     : QDialog::Rejected;
        };
        // Built and started in two steps, unlike in most tests here, so that the pointer the
        // dialog script uses can be set in between.
        window_ = std::make_unique<MainWindow>(*services_);
        window = window_.get();
        window_->StartUp();
        QCOMPARE(services_->dialogs, QStringList{QStringLiteral("frmSplash")});
        QVERIFY(shownAfterMainWindow);
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - (Untitled)"));
        const QImage empty = window_->Resources().ModuleIcon(kEmptyCell).toImage();
        for (int k = 0; k < kCellCount; ++k) {
            QCOMPARE(Picture(Icon(*window_, k)), empty);
            QCOMPARE(Icon(*window_, k)->pos(), IconPosition(k));
            QVERIFY(!Label(*window_, k)->isVisible());
            QCOMPARE(window_->State().Cells[k].TypeCode, kEmptyCell);
        }
        // A first start writes the two directories and opens the window at 100, 50.
        const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
        QCOMPARE(GetIni(kInstallationDirectoryKey), programFolder);
        QCOMPARE(GetIni(kSampleFileDirectoryKey), MusicSampleFileDirectory());
        // The settings hold the folder as it was given, while the state holds it in the form
        // NormDir returns, so the two are compared with different values.
        QCOMPARE(window_->State().InstallDirectory, NormDir(programFolder));
        QCOMPARE(window_->pos(), QPoint(100, 50));
        // Start-up must also have settled on a help file that exists on disk.
        QVERIFY(QFileInfo(HelpFile()).isFile());
    }

    void windowPositionIsRestoredAndSavedAsTheNormalOne_data() {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("stored") << "123"
                                << "77" << QPoint(123, 77);
        QTest::newRow("not numbers") << "abc"
                                     << "" << QPoint(100, 50);
        // The two coordinates fall back separately: with x missing and y stored as 60, the window
        // opens at 100, 60.
        QTest::newRow("one missing") << ""
                                     << "60" << QPoint(100, 60);
    }
    void windowPositionIsRestoredAndSavedAsTheNormalOne() {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QPoint, expected);
        // Written before the window starts, because the position is restored during start-up.
        PutIni(kWindowXPositionKey, x.toStdString());
        PutIni(kWindowYPositionKey, y.toStdString());
        window_ = StartedWindow(*services_);
        QCOMPARE(window_->pos(), expected);

        window_->move(140, 90);
        // Maximising changes the window's actual position. What is saved must still be 140, 90,
        // the place it would return to, so that the next start does not open a normal window in
        // the maximised one's corner.
        window_->showMaximized();
        QVERIFY(window_->close());
        QCOMPARE(GetIni(kWindowXPositionKey), std::string("140"));
        QCOMPARE(GetIni(kWindowYPositionKey), std::string("90"));
    }

    void theGridKeepsItsPlacesAtTheDefaultSizeAndScalesBeyondIt() {
        window_ = StartedWindow(*services_);
        Place(*window_, 2, kOscillator, "Lead");
        Place(*window_, 3, kLowPassFilter);
        window_->State().Cells[3].InputSource[1] = {2, 1};
        // The connection was written straight into the patch, so the lines have to be drawn again.
        window_->DrawConnections();
        QWidget* canvas = window_->findChild<QWidget*>(QStringLiteral("picGrid"));
        // The window opens at its smallest, where everything stands where it always has.
        QCOMPARE(window_->size(), window_->minimumSizeHint());
        QCOMPARE(canvas->size(), kGridAreaSize);
        for (int k = 0; k < kCellCount; ++k) {
            QCOMPARE(Icon(*window_, k)->geometry(), QRect(IconPosition(k), QSize(33, 33)));
            QCOMPARE(Label(*window_, k)->geometry(), QRect(LabelPosition(k), kLabelSize));
        }
        // The point is x = 152 + 83 = 235, y = 36, on the line between cells 2 and 3. At twice the
        // size the same point is looked for at 470, 72.
        QCOMPARE(canvas->grab().toImage().pixelColor(76 * 2 + 65 + 8 + 10, 36), kForwardColour);

        // Twice the area: twice the places and sizes, the pictures drawn at the new size.
        window_->resize(window_->size() + kGridAreaSize);
        // A resize can take effect some time after the call, so this comparison is retried until
        // it holds or times out.
        QTRY_COMPARE(canvas->size(), 2 * kGridAreaSize);
        for (int k = 0; k < kCellCount; ++k) {
            QCOMPARE(Icon(*window_, k)->geometry(), QRect(2 * IconPosition(k), QSize(66, 66)));
            QCOMPARE(Label(*window_, k)->geometry(), QRect(2 * LabelPosition(k), 2 * kLabelSize));
        }
        const QPixmap picture = Icon(*window_, 2)->pixmap();
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(64, 64));
        // The size in real pixels has to follow the screen: at a ratio of 2, a picture of 64 by 64
        // units has 128 by 128 pixels.
        QCOMPARE(picture.size(), QSize(64, 64) * picture.devicePixelRatio());
        // Equal to what the resources give for scale 2, so the label does not merely stretch the
        // small picture.
        QCOMPARE(picture.toImage(), window_->Resources().ModuleIcon(kOscillator, 2).toImage());
        QVERIFY(Label(*window_, 2)->font().pointSizeF() > 16);
        const QImage wide = canvas->grab().toImage();
        QCOMPARE(wide.pixelColor(2 * (76 * 2 + 65 + 8 + 10), 2 * 36), kForwardColour);
        // A wider area than high keeps the grid's shape, centred.
        window_->resize(window_->size() + QSize(200, 0));
        // The doubled grid is 800 wide, and the 200 added make 1000. The height has not changed,
        // so the scale stays 2 and the spare width is split into 100 on either side, which is the
        // offset checked next.
        QTRY_COMPARE(canvas->width(), 1000);
        QCOMPARE(Icon(*window_, 0)->pos(), QPoint(100, 0) + 2 * IconPosition(0));

        // The size is kept with the position, and comes back at the next start.
        QVERIFY(window_->close());
        // Taken after closing and before the window is replaced, as the size that both the
        // settings and the next window must show.
        const QSize closed = window_->size();
        QCOMPARE(GetIni(kWindowWidthKey), std::to_string(closed.width()));
        QCOMPARE(GetIni(kWindowHeightKey), std::to_string(closed.height()));
        // The right side runs first, so the new window reads the settings while the closed one
        // still exists. The old one is deleted by the assignment.
        window_ = StartedWindow(*services_);
        QCOMPARE(window_->size(), closed);
        // A stored size too small for the grid gives the smallest window.
        PutIni(kWindowWidthKey, "50");
        PutIni(kWindowHeightKey, "20");
        window_ = StartedWindow(*services_);
        // The canvas is measured and not the window, because the grid's smallest size is what the
        // limit is there to keep.
        QCOMPARE(window_->findChild<QWidget*>(QStringLiteral("picGrid"))->size(), kGridAreaSize);
    }

    void theStatusLineShowsTheWholeNameTheCaptionShortens() {
        window_ = StartedWindow(*services_);
        const QString path = scratch_->File(QStringLiteral("A-LONG-PROJECT-NAME.CVN"));
        // The name the scripted save dialog will return. It has to be queued before the menu item
        // is triggered.
        services_->saveNames = {path};
        MenuItem(*window_, "mnuFileSaveas")->trigger();
        // The caption keeps the first twelve characters, "A-LONG-PROJE", and adds dots. The status
        // line shows the full path, folder included.
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - A-LONG-PROJE..."));
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("lblFileName"))->text(), path);
    }

    void aDarkThemeColoursTheGridAndTheSplash() {
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        QApplication::setPalette(dark);
        QColor splashColour;
        services_->onDialog = [&](QDialog& dialog) {
            // Sampled inside the script, while the dialog exists. The spot lies near the right
            // edge, where the bare background shows.
            splashColour = dialog.grab().toImage().pixelColor(dialog.width() - 2, 60);
            return QDialog::Accepted;
        };
        window_ = StartedWindow(*services_);
        // Put back before the first check, because a failed check returns at once and would leave
        // the dark palette to the tests that follow.
        QApplication::setPalette(before);
        QWidget* canvas = window_->findChild<QWidget*>(QStringLiteral("picGrid"));
        // The painting test finds this same spot pale yellow under the usual palette. Here it must
        // have the dark palette's Base colour, although the application's palette has been put
        // back by now.
        QCOMPARE(canvas->grab().toImage().pixelColor(172, 60), QColor(30, 30, 30));
        QCOMPARE(splashColour, QColor(40, 40, 40));
    }

    void dialogsOpenCentredOnTheMainWindow() {
        window_ = StartedWindow(*services_);
        window_->move(10, 20);
        QPoint dialogCentre;
        services_->onDialog = [&](QDialog& dialog) {
            dialogCentre = dialog.frameGeometry().center();
            return QDialog::Accepted;
        };
        MenuItem(*window_, "mnuHelpAbout")->trigger();
        // manhattanLength adds the distances in x and y, so the centres may be one pixel apart in
        // each direction. Halving odd sizes can cause that much.
        QVERIFY((dialogCentre - window_->frameGeometry().center()).manhattanLength() <= 2);
        // At the screen's corner, a dialog wider than the window stays on the screen.
        window_->move(window_->screen()->availableGeometry().topLeft());
        QRect dialogArea;
        services_->onDialog = [&](QDialog& dialog) {
            dialogArea = dialog.frameGeometry();
            return QDialog::Rejected;
        };
        MenuItem(*window_, "mnuFilePreferences")->trigger();
        // Makes sure the case is a real one: a dialog no wider than the window would fit on the
        // screen even if it were simply centred.
        QVERIFY(dialogArea.width() > window_->width());
        QVERIFY(window_->screen()->availableGeometry().contains(dialogArea));
    }

    void preferencesWriteTheirKeysAndRefuseAFolderThatCannotBe() {
        window_ = StartedWindow(*services_);
        const QString samples = scratch_->File(QStringLiteral("my samples"));
        QString shown;
        QStringList errors;
        // Plays the user in both rounds: fills in the fields, presses OK and hands back whatever
        // result the dialog then has. A refused OK is therefore not turned into an accepted one.
        auto fill = [&](QDialog& dialog, const QString& sampleFolder) {
            shown = dialog.findChild<QLineEdit*>(QStringLiteral("txtSampleFolder"))->text();
            dialog.findChild<QLineEdit*>(QStringLiteral("txtSampleFolder"))->setText(sampleFolder);
            dialog.findChild<QLineEdit*>(QStringLiteral("txtInstallFolder"))
                ->setText(scratch_->Path());
            dialog.findChild<QComboBox*>(QStringLiteral("cboEngineWindow"))->setCurrentIndex(1);
            dialog.findChild<QComboBox*>(QStringLiteral("cboPlayer"))
                ->setCurrentText(QStringLiteral("sh"));
            dialog.findChild<QCheckBox*>(QStringLiteral("chkSplashWaits"))->setChecked(false);
            dialog.findChild<QPushButton*>(QStringLiteral("cmdOKButton"))->click();
            // Copied right after the click, so it holds what OK itself reported while the dialog
            // was still open.
            errors = services_->errors;
            return dialog.result();
        };
        // A sample folder under a plain file cannot be made: said, and nothing written.
        QFile blocker(scratch_->File(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        services_->onDialog = [&](QDialog& dialog) {
            return fill(dialog, scratch_->File(QStringLiteral("file/samples")));
        };
        MenuItem(*window_, "mnuFilePreferences")->trigger();
        QCOMPARE(services_->dialogs.last(), QStringLiteral("frmPreferences"));
        QCOMPARE(shown, QString::fromStdString(MusicSampleFileDirectory()));
        // The message names the plain file that is in the way, not the folder that was asked for.
        QCOMPARE(errors, QStringList{"Sample folder: " + blocker.fileName() + " is not a folder."});
        QCOMPARE(GetIni(kSampleFileDirectoryKey), MusicSampleFileDirectory());
        // The other entries were valid, yet they are not written either: one refused folder holds
        // back the whole dialog.
        QCOMPARE(GetIni(kEngineWindowKey), std::string());

        services_->errors.clear();
        services_->onDialog = [&](QDialog& dialog) { return fill(dialog, samples); };
        MenuItem(*window_, "mnuFilePreferences")->trigger();
        QCOMPARE(errors, QStringList());
        QCOMPARE(GetIni(kSampleFileDirectoryKey), ToPath(samples));
        QCOMPARE(GetIni(kInstallationDirectoryKey), ToPath(scratch_->Path()));
        // Row 1 of the engine window list is stored as the word "terminal", not as its number.
        QCOMPARE(GetIni(kEngineWindowKey), std::string("terminal"));
        QCOMPARE(GetIni(kSamplePlayerKey), std::string("sh"));
        // The script leaves the audio device alone, so this key stays without a value.
        QCOMPARE(GetIni(kAudioDeviceKey), std::string());
        QCOMPARE(GetIni(kSplashWaitsKey), std::string("no"));

        // The splash then goes by itself; the installation folder waits for that next start.
        const std::string before = window_->State().InstallDirectory;
        bool closesItself = false;
        services_->onDialog = [&](QDialog& dialog) {
            // The timer can be looked at only while the splash exists, so the script notes whether
            // it is running and then accepts.
            auto* timer = dialog.findChild<QTimer*>(QStringLiteral("tmrSplashContinue"));
            closesItself = timer && timer->isActive();
            return QDialog::Accepted;
        };
        // Closed first, so that the next window starts from the settings as a new run of the
        // program would.
        QVERIFY(window_->close());
        window_ = StartedWindow(*services_);
        QVERIFY(closesItself);
        QVERIFY(before != window_->State().InstallDirectory);
        QCOMPARE(window_->State().InstallDirectory, NormDir(ToPath(scratch_->Path())));
    }

    void newMenuOffersFourTypesAndPlacesTheChosenOne() {
        window_ = StartedWindow(*services_);
        QStringList enabled, disabled, whyNot;
        bool tipsShown = false;
        services_->onPopup = [&](QMenu& menu) {
            tipsShown = menu.toolTipsVisible();
            // Sorts the captions by whether the item can be chosen, keeping the menu's order.
            // Separators are left out because they have no caption to compare.
            for (QAction* item : menu.actions())
                if (!item->isSeparator()) (item->isEnabled() ? enabled : disabled) << item->text();
            for (QAction* item : menu.actions())
                if (!item->isSeparator() && !item->isEnabled()) whyNot << item->toolTip();
            // Returning an item stands for choosing it. The checks below expect this one to put a
            // File dump into the clicked cell.
            return FindItem(menu, QStringLiteral("mnuNewSelectModuleType160"));
        };
        ClickCell(*window_, 4);
        QCOMPARE(services_->popups, QStringList{QStringLiteral("mnuNew")});
        // The exact list fixes the order and the access keys as well. The greyed items compared
        // below have no access key.
        QCOMPARE(enabled, (QStringList{"&Oscillator", "Low-pass &filter", "&Envelope generator",
                                       "File &dump"}));
        QCOMPARE(disabled.size(), 13);
        QCOMPARE(disabled.first(), QStringLiteral("Low-frequency oscillator"));
        QCOMPARE(disabled.last(), QStringLiteral("Inverter"));
        // Greyed out, each says why.
        QVERIFY(tipsShown);
        QCOMPARE(whyNot.size(), 13);
        for (const QString& tip : whyNot)
            QCOMPARE(tip, QStringLiteral("This version of Corvane does not have this module."));

        const CellRecord& cell = window_->State().Cells[4];
        QCOMPARE(cell.TypeCode, kFileDump);
        // A new File dump does not start without a name; it is given this default, which the test
        // on playing samples relies on too.
        QCOMPARE(cell.SampleFileName, std::string("SOUND.WAV"));
        QCOMPARE(Picture(Icon(*window_, 4)), window_->Resources().ModuleIcon(kFileDump).toImage());
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - (Untitled)*"));
        QCOMPARE(window_->State().CurrentCell, 4);

        // Choosing nothing places nothing.
        services_->onPopup = [](QMenu&) { return nullptr; };
        ClickCell(*window_, 3);
        QCOMPARE(window_->State().Cells[3].TypeCode, kEmptyCell);
    }

    void modifyMenuFollowsTheModulesType_data() {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<QStringList>("removeItems");
        QTest::addColumn<bool>("playShown");
        QTest::newRow("oscillator") << int(kOscillator)
                                    << QStringList{"&1 Frequency", "&2 Freq mod 1", "&3 Freq mod 2",
                                                   "&4 Pulse width", "&5 Sync input"}
                                    << false;
        QTest::newRow("filter") << int(kLowPassFilter)
                                << QStringList{"&1 Audio input", "&2 Cut-off freq",
                                               "&3 Cut-off mod 1", "&4 Cut-off mod 2",
                                               "&5 Resonance"}
                                << false;
        QTest::newRow("envelope") << int(kEnvelopeGenerator) << QStringList{"&1 Sync input"}
                                  << false;
        // Of the four types this is the one whose menu shows Play. The others have that item and
        // the line above it hidden.
        QTest::newRow("file dump") << int(kFileDump) << QStringList{"&1 Audio input"} << true;
    }
    void modifyMenuFollowsTheModulesType() {
        QFETCH(int, typeCode);
        QFETCH(QStringList, removeItems);
        QFETCH(bool, playShown);
        window_ = StartedWindow(*services_);
        Place(*window_, 0, kOscillator);
        Place(*window_, 6, typeCode);
        // With one connection in place, the submenu as a whole must be enabled, its first item
        // too, and the items for the free inputs greyed.
        window_->State().Cells[6].InputSource[1] = {0, 1};  // only input 1 is connected

        QStringList captions;
        QList<bool> itemEnabled;
        bool removeEnabled = false, playVisible = false;
        services_->onPopup = [&](QMenu& menu) {
            QAction* remove = FindItem(menu, QStringLiteral("mnuModifyRemoveInput"));
            removeEnabled = remove->isEnabled();
            // Read while the menu is open: the items are made for the clicked module and are gone
            // after it closes.
            for (QAction* item : remove->menu()->actions()) {
                captions << item->text();
                itemEnabled << item->isEnabled();
            }
            // Both have to be visible, since a line without the item it sets apart would stand
            // alone in the menu.
            playVisible = FindItem(menu, QStringLiteral("mnuModifyPlay"))->isVisible() &&
                          FindItem(menu, QStringLiteral("mnuModifyLine"))->isVisible();
            return nullptr;
        };
        ClickCell(*window_, 6);
        QCOMPARE(services_->popups, QStringList{QStringLiteral("mnuModify")});
        QCOMPARE(captions, removeItems);
        QVERIFY(removeEnabled);
        QVERIFY(itemEnabled.first());
        QVERIFY(!itemEnabled.mid(1).contains(true));
        QCOMPARE(playVisible, playShown);
        // The items beyond the first are removed again once the menu has closed.
        QCOMPARE(window_->Resources().RemoveInputMenu().actions().size(), 1);
    }

    void playSampleIsEnabledOnlyWhenTheFileExists() {
        window_ = StartedWindow(*services_);
        Place(*window_, 2, kFileDump);
        // Starts as true, so the first check fails if the menu never opens and the script never
        // runs.
        bool playEnabled = true;
        services_->onPopup = [&](QMenu& menu) {
            QAction* play = FindItem(menu, QStringLiteral("mnuModifyPlay"));
            playEnabled = play->isEnabled();
            // Chooses Play just when it is enabled, so the same script serves the click without a
            // file and the two with one.
            return play->isEnabled() ? play : nullptr;
        };
        ClickCell(*window_, 2);
        QVERIFY(!playEnabled);

        const std::string samples = GetIni(kSampleFileDirectoryKey);
        // The folder is named in the settings but need not exist yet, so it is made before the
        // file is put into it.
        QVERIFY(QDir().mkpath(FromPath(samples)));
        QFile file(FromPath(JoinPath(samples, "SOUND.WAV")));
        // Opening for writing creates the file. It stays empty, which is enough because the menu
        // asks whether it exists, not what it holds.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ClickCell(*window_, 2);
        QVERIFY(playEnabled);
        // With no hook set, choosing Play ends in a notice and nothing is played.
        QCOMPARE(services_->notices,
                 QStringList{QStringLiteral("Playing sample files is not available yet.")});

        std::string played, shown;
        window_->Hooks().PlaySampleFile = [&](QWidget*, const std::string& path,
                                              const std::string& name) {
            played = path;
            shown = name;
        };
        ClickCell(*window_, 2);
        // The hook gets two things: the full path for opening the file, built from the sample
        // folder in NormDir's form, and the bare name for display.
        QCOMPARE(played, JoinPath(NormDir(samples), "SOUND.WAV"));
        QCOMPARE(shown, std::string("SOUND.WAV"));
    }

    void deleteAsksFirstAndRemovesEveryLineFromTheModule() {
        window_ = StartedWindow(*services_);
        Place(*window_, 0, kOscillator, "Lead");
        Place(*window_, 1, kLowPassFilter);
        Place(*window_, 5, kOscillator);
        Place(*window_, 2, kFileDump);
        // Cell 0 feeds cell 1 from its output 1 and cell 5 from its output 2, and cell 1 feeds
        // cell 2. Deleting cell 0 must cut the first two lines and leave the third.
        window_->State().Cells[1].InputSource[1] = {0, 1};
        window_->State().Cells[5].InputSource[2] = {0, 2};
        window_->State().Cells[2].InputSource[1] = {1, 1};
        services_->onPopup = ChooseItem(QStringLiteral("mnuModifyDelete"));

        services_->yesNo = {false};
        ClickCell(*window_, 0);
        // A module with an identifier is named in the question. Cell 5 below has none and gets the
        // short form.
        QCOMPARE(services_->questions.last(), QStringLiteral("Delete module 'Lead'?"));
        QCOMPARE(window_->State().Cells[0].TypeCode, kOscillator);
        // Answering No must not mark the project as changed, and Place has not marked it either.
        QVERIFY(!window_->State().Modified);

        services_->yesNo = {true};
        ClickCell(*window_, 0);
        const Patch& cells = window_->State().Cells;
        QCOMPARE(cells[0].TypeCode, kEmptyCell);
        QVERIFY(!cells[1].IsConnected(1));
        QVERIFY(!cells[5].IsConnected(2));
        QCOMPARE(cells[2].InputSource[1], (SourceRef{1, 1}));
        // Counted over the whole patch: of three lines one is left, the one from cell 1 to cell 2.
        QCOMPARE(ConnectionRoutes(cells).size(), size_t(1));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - (Untitled)*"));
        // The cell must show the picture of an empty one again, and the label "Lead" must go with
        // the module.
        QCOMPARE(Picture(Icon(*window_, 0)), window_->Resources().ModuleIcon(0).toImage());
        QVERIFY(!Label(*window_, 0)->isVisible());

        services_->yesNo = {false};
        ClickCell(*window_, 5);
        QCOMPARE(services_->questions.last(), QStringLiteral("Delete module?"));
    }

    void removeInputDisconnectsOnlyThatInput() {
        window_ = StartedWindow(*services_);
        Place(*window_, 0, kOscillator);
        Place(*window_, 1, kLowPassFilter);
        window_->State().Cells[1].InputSource[1] = {0, 1};
        window_->State().Cells[1].InputSource[2] = {0, 2};
        // The number at the end of the item's name is the input's, counted from 1, so this cuts
        // input 2.
        services_->onPopup = ChooseItem(QStringLiteral("mnuModifyRemoveInputNumber2"));
        ClickCell(*window_, 1);
        QCOMPARE(window_->State().Cells[1].InputSource[1], (SourceRef{0, 1}));
        // A default SourceRef stands for an input with nothing connected.
        QCOMPARE(window_->State().Cells[1].InputSource[2], SourceRef{});
        QVERIFY(window_->State().Modified);
    }

    void rightClickOpensTheModulesDialog() {
        window_ = StartedWindow(*services_);
        Place(*window_, 3, kOscillator);
        // The oscillator feeds its own input 2. The dialog script below tries to remove this
        // connection, and the checks at the end expect it back.
        window_->State().Cells[3].InputSource[2] = {3, 2};

        // Without a dialog for the type, the user is told so.
        ClickCell(*window_, 3, Qt::RightButton);
        QCOMPARE(services_->notices,
                 QStringList{QStringLiteral("The Oscillator dialog is not available yet.")});

        // Captured by reference, so changing it later changes what the same hook answers on the
        // next click.
        bool answer = false;
        int calls = 0;
        // The hook edits the record it is given, but its changes reach the patch only when it
        // returns true. Even then the connections are kept from the patch.
        window_->Hooks().EditModule = [&](QWidget*, const EditorState&, CellRecord& cell) {
            ++calls;
            cell.Identifier = "A17characterlabel";
            cell.InputLevel[1] = 1234;
            cell.InputSource[2] = {};  // a dialog cannot rewire the module
            return answer;
        };
        // Stands for a connection that has been begun but has no target yet. The right click must
        // drop it, or the next click could complete it.
        window_->State().PendingSource = {3, 1};
        ClickCell(*window_, 3, Qt::RightButton);
        QCOMPARE(calls, 1);
        // The script returned false, so the identifier it wrote must be lost. The level and the
        // connection are in the same record.
        QCOMPARE(window_->State().Cells[3].Identifier, std::string());
        QVERIFY(!window_->State().Modified);
        QCOMPARE(window_->State().PendingSource.Cell, kNoSource);

        answer = true;
        ClickCell(*window_, 3, Qt::RightButton);
        const CellRecord& cell = window_->State().Cells[3];
        QCOMPARE(cell.Identifier, std::string("A17characterlabel"));
        QCOMPARE(cell.InputLevel[1], 1234);
        QCOMPARE(cell.InputSource[2], (SourceRef{3, 2}));
        // The record keeps all 17 characters; the label under the icon shows the first nine.
        QCOMPARE(Label(*window_, 3)->text(), QStringLiteral("A17charac"));
        QVERIFY(Label(*window_, 3)->isVisible());
        QVERIFY(window_->State().Modified);

        // On an empty cell a right click does nothing at all.
        ClickCell(*window_, 8, Qt::RightButton);
        // Still two, so the hook was not called for the empty cell, and no menu opened either.
        QCOMPARE(calls, 2);
        QVERIFY(services_->popups.isEmpty());
    }

    void generateMenuUsesItsHooksOrSaysNotYet() {
        window_ = StartedWindow(*services_);
        MenuItem(*window_, "mnuGenerateValidate")->trigger();
        MenuItem(*window_, "mnuGenerateStart")->trigger();
        // Without hooks both items stay usable and say what is missing, in the order they were
        // triggered.
        QCOMPARE(services_->notices,
                 (QStringList{"Validation is not available yet.",
                              "Generating sample files is not available yet."}));
        QStringList ran;
        window_->Hooks().Validate = [&](QWidget*, EditorState&) { ran << "validate"; };
        window_->Hooks().Generate = [&](QWidget*, EditorState&) { ran << "generate"; };
        MenuItem(*window_, "mnuGenerateValidate")->trigger();
        MenuItem(*window_, "mnuGenerateStart")->trigger();
        // Each item runs its own hook once. The notices are not repeated, because the hook takes
        // their place.
        QCOMPARE(ran, (QStringList{"validate", "generate"}));
    }

    void captionShowsTheFileNameShortenedAndTheModifiedMark_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("caption");
        // Of 19 characters the first twelve are kept, "ABCDEFGHIJKL", and dots follow. A name of
        // exactly twelve is shown whole, extension included.
        QTest::newRow("19 characters") << "ABCDEFGHIJKLMNO.CVN"
                                       << "Corvane - ABCDEFGHIJKL...";
        QTest::newRow("12 characters") << "ABCDEFGH.CVN"
                                       << "Corvane - ABCDEFGH.CVN";
    }
    void captionShowsTheFileNameShortenedAndTheModifiedMark() {
        QFETCH(QString, fileName);
        QFETCH(QString, caption);
        window_ = StartedWindow(*services_);
        Place(*window_, 0, kOscillator);
        window_->SetModified(true);
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - (Untitled)*"));
        // Saving under the new name must both change the caption and take the star away.
        services_->saveNames = {scratch_->File(fileName)};
        MenuItem(*window_, "mnuFileSaveas")->trigger();
        QCOMPARE(window_->windowTitle(), caption);
        window_->SetModified(true);
        // The star comes after the dots, so a shortened name does not hide that there are unsaved
        // changes.
        QCOMPARE(window_->windowTitle(), caption + "*");
    }

    void saveOpenAndNewGoThroughTheirQuestions() {
        window_ = StartedWindow(*services_);
        Place(*window_, 2, kEnvelopeGenerator, "Env");
        window_->SetModified(true);
        const QString path = scratch_->File(QStringLiteral("song.CVN"));

        // Save on an untitled project is Save As.
        services_->saveNames = {path};
        // The scripted save name is used here although Save was chosen, which shows that the
        // untitled project went through the Save As dialog.
        MenuItem(*window_, "mnuFileSave")->trigger();
        QVERIFY(QFile::exists(path));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - song.CVN"));

        // New asks about unsaved changes: Cancel keeps everything, No discards them.
        window_->SetModified(true);
        services_->yesNoCancel = {CommandHost::Answer::Cancel};
        MenuItem(*window_, "mnuFileNew")->trigger();
        // The question gives the full path, while the caption shows the file's name alone.
        QCOMPARE(services_->questions.last(), "Save changes to " + path + "?");
        QCOMPARE(window_->State().Cells[2].TypeCode, kEnvelopeGenerator);
        services_->yesNoCancel = {CommandHost::Answer::No};
        MenuItem(*window_, "mnuFileNew")->trigger();
        QCOMPARE(window_->State().Cells[2].TypeCode, kEmptyCell);
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - (Untitled)"));
        // The label is a widget of its own, so emptying the cell is not enough; it has to be
        // hidden as well.
        QVERIFY(!Label(*window_, 2)->isVisible());

        // Open brings the saved patch back; cancelling the dialog changes nothing.
        services_->openNames = {path};
        MenuItem(*window_, "mnuFileOpen")->trigger();
        QCOMPARE(window_->State().Cells[2].Identifier, std::string("Env"));
        QCOMPARE(Label(*window_, 2)->text(), QStringLiteral("Env"));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - song.CVN"));
        // An empty name is how the scripted dialog reports a cancel. That is not an error, so no
        // message may appear.
        services_->openNames = {QString()};
        MenuItem(*window_, "mnuFileOpen")->trigger();
        QCOMPARE(window_->State().Cells[2].Identifier, std::string("Env"));
        QVERIFY(services_->errors.isEmpty());
        // Going through the file commands must not leave the grid ready to drag a module at the
        // next mouse movement.
        QVERIFY(!window_->State().DragArmed);
    }

    void aPathTheSettingsCannotStoreIsLeftOutOfTheRecentListSaidOnce() {
        window_ = StartedWindow(*services_);
        Place(*window_, 2, kEnvelopeGenerator, "Env");
        // A setting takes one line. Written as it stands, this name would end its line and leave a
        // second one that reads as a value for EngineWindow. The last two checks expect neither
        // key to be set.
        const QString odd = scratch_->File(QStringLiteral("song\nEngineWindow=terminal.CVN"));
        for (int save = 0; save < 2; ++save) {
            services_->saveNames = {odd};
            MenuItem(*window_, "mnuFileSaveas")->trigger();
        }
        // Saved each time, as any project is; told once that the list leaves it out.
        QVERIFY(QFile::exists(odd));
        QCOMPARE(services_->notices.size(), 1);
        QVERIFY(services_->notices.front().contains("holds a line end"));
        QCOMPARE(GetIni("RecentFile1"), std::string());
        QCOMPARE(GetIni("EngineWindow"), std::string());
    }

    void fileErrorsAreReported() {
        window_ = StartedWindow(*services_);
        const QString notProject = scratch_->File(QStringLiteral("notes.CVN"));
        const QString broken = scratch_->File(QStringLiteral("broken.CVN"));
        QFile text(notProject);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The length is given because the text holds a zero byte: one byte, the zero and the five
        // letters of "Hello" make 7. Without it the write would stop at the zero.
        text.write("\x05\x00Hello", 7);
        text.close();
        QFile negative(broken);
        QVERIFY(negative.open(QIODevice::WriteOnly));
        negative.write("\xff\xff", 2);
        negative.close();

        // Something has to be on the grid for the test to see what a failed open does to it. Place
        // does not mark the project as modified, so no question comes first.
        Place(*window_, 0, kOscillator);
        services_->openNames = {notProject};
        MenuItem(*window_, "mnuFileOpen")->trigger();
        QCOMPARE(services_->errors.last(), notProject + " is not a Corvane project file");
        // A failed open leaves an empty grid and not the old patch, and further down the caption
        // is expected to be untitled again.
        QCOMPARE(window_->State().Cells[0].TypeCode, kEmptyCell);

        Place(*window_, 0, kOscillator);
        services_->openNames = {broken};
        MenuItem(*window_, "mnuFileOpen")->trigger();
        // Just the beginning is compared, since the rest of the message depends on what went
        // wrong.
        QVERIFY(services_->errors.last().startsWith("Error opening " + broken));
        QCOMPARE(window_->State().Cells[0].TypeCode, kEmptyCell);
        QCOMPARE(window_->windowTitle(), QStringLiteral("Corvane - (Untitled)"));

        Place(*window_, 0, kOscillator);
        window_->SetModified(true);
        const QString nowhere = scratch_->File(QStringLiteral("missing/folder/x.CVN"));
        services_->saveNames = {nowhere};
        MenuItem(*window_, "mnuFileSaveas")->trigger();
        QVERIFY(services_->errors.last().startsWith("Error saving " + nowhere));
        // After a failed save the work still counts as unsaved and the project stays untitled, so
        // a later New or Exit asks again instead of dropping it.
        QVERIFY(window_->State().Modified);
        QCOMPARE(window_->State().CurrentFile, std::string(kUntitled));
    }

    void exitWithUnsavedChangesAsksAndCancelKeepsRunning() {
        window_ = StartedWindow(*services_);
        Place(*window_, 1, kOscillator);
        window_->SetModified(true);
        // A copy, so that the comparison after the cancelled exit has something to differ from.
        const Patch before = window_->State().Cells;

        services_->yesNoCancel = {CommandHost::Answer::Cancel};
        MenuItem(*window_, "mnuFileExit")->trigger();
        QVERIFY(window_->isVisible());
        QVERIFY(SamePatch(window_->State().Cells, before));
        QCOMPARE(services_->questions, QStringList{"Save changes to (Untitled)?"});

        // Yes with a cancelled save dialog does not close either.
        services_->yesNoCancel = {CommandHost::Answer::Yes};
        // The project is untitled, so Yes leads to the Save As dialog. Cancelling that leaves the
        // work unsaved, and closing now would lose it.
        services_->saveNames = {QString()};
        MenuItem(*window_, "mnuFileExit")->trigger();
        QVERIFY(window_->isVisible());

        services_->yesNoCancel = {CommandHost::Answer::No};
        // With No the window closes although nothing was saved; the answer is the user's consent
        // to that.
        MenuItem(*window_, "mnuFileExit")->trigger();
        QVERIFY(!window_->isVisible());
    }

    void connectionsArePaintedFromThePatch() {
        window_ = StartedWindow(*services_);
        Place(*window_, 2, kOscillator);
        Place(*window_, 3, kLowPassFilter);
        window_->State().Cells[3].InputSource[1] = {2, 1};  // forward: straight, green
        window_->State().Cells[2].InputSource[1] = {3, 1};  // backward: below the top row, blue
        window_->DrawConnections();
        QWidget* canvas = window_->findChild<QWidget*>(QStringLiteral("picGrid"));
        // grab paints the canvas into an image on the spot, so there is no paint event to wait
        // for.
        const QImage image = canvas->grab().toImage();
        // Midway along the straight line from (2's output 1) to (3's input 1), at y = 36.
        QCOMPARE(image.pixelColor(76 * 2 + 65 + 8 + 10, 36), kForwardColour);
        // The backward line runs below the cells it joins: the point is x = 152 + 40 = 192, y =
        // 88.
        QCOMPARE(image.pixelColor(76 * 2 + 40, 88), kBackwardColour);
        // A spot that no line crosses, which shows that the colours above come from lines and not
        // from the background.
        QCOMPARE(image.pixelColor(172, 60), QColor(255, 255, 224));
    }

    void helpMenuOpensTheHelpWindow() {
        window_ = StartedWindow(*services_);
        MenuItem(*window_, "mnuHelpContents")->trigger();
        // The pointer is used for the later menu items too, so they have to go on in this same
        // window.
        HelpWindow* help = OpenHelpWindow();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->CurrentTopic(), 0);
        MenuItem(*window_, "mnuHelpSearch")->trigger();
        // Search is expected to bring up the keyword list, with entries from the help file that
        // start-up settled on.
        QVERIFY(help->Keywords().contains(QStringLiteral("connection")));
        MenuItem(*window_, "mnuHelpHowto")->trigger();
        // This page is not one of the help file's numbered topics, so the number is -1 and the
        // title is what identifies it.
        QCOMPARE(help->CurrentTopic(), -1);
        QVERIFY(help->windowTitle().contains(QStringLiteral("How to use help")));

        services_->onDialog = [](QDialog& dialog) {
            return dialog.objectName() == QLatin1String("frmAboutOrla") ? QDialog::Accepted
                                                                        : QDialog::Rejected;
        };
        MenuItem(*window_, "mnuHelpAbout")->trigger();
        QCOMPARE(services_->dialogs.last(), QStringLiteral("frmAboutOrla"));
    }

    void aStoppedEditorsCopyIsOfferedOnceAtTheNextStart() {
        // What a stopped editor left: the copy, named in the settings.
        Patch kept = EmptyPatch();
        PlaceModule(kept, 4, kEnvelopeGenerator);
        const std::string copy = scratch_->File("SONG.recovered.CVN").toStdString();
        // Written with the editor's own writer, so what is offered below is a complete project
        // file with an envelope in cell 4.
        QCOMPARE(WriteProjectFile(copy, kept), FileResult::Done);
        for (const bool open : {true, false}) {
            // Set in both rounds, because the start-up in the round before has cleared it.
            PutIni(kRecoveryFileKey, copy);
            services_->questions.clear();
            services_->yesNo = {open};
            window_ = StartedWindow(*services_);
            QCOMPARE(services_->questions.size(), 1);
            QVERIFY(services_->questions.front().contains(
                QString::fromStdString("were kept in\n" + copy + "\n\nOpen them now?")));
            // After Yes the copy itself is the current file; after No the editor starts untitled
            // with an empty grid.
            QCOMPARE(window_->State().CurrentFile, open ? copy : std::string(kUntitled));
            QCOMPARE(window_->State().Cells[4].TypeCode, open ? kEnvelopeGenerator : kEmptyCell);
            // Asked once: the next start asks nothing, and the copy stays either way.
            QCOMPARE(GetIni(kRecoveryFileKey), std::string());
            QVERIFY(FileExists(copy));
        }
        services_->questions.clear();
        window_ = StartedWindow(*services_);
        QVERIFY(services_->questions.isEmpty());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
