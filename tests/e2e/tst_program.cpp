// The built program on a real X server, driven from outside with the pointer
// and the keyboard as a user would, and judged by its windows on the server
// and its recipe files on disk.
#include "ChildProcess.h"
#include "Design.h"
#include "Desktop.h"
#include "RecipeFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using namespace larderwick::e2e;

Q_DECLARE_METATYPE(larderwick::e2e::Twips)

namespace {

QRect ScreenRect(const Twips& client)
{
    return Pixels(client);
}

// The files of the shared libraries a running process has mapped.
QStringList MappedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList libraries;
    if (!maps.open(QIODevice::ReadOnly))
        return libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0 && line.contains(".so"))
            libraries.append(QFileInfo(QString::fromLocal8Bit(line.mid(path))).fileName());
    }
    libraries.removeDuplicates();
    return libraries;
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menuAppearsAtItsPlaceAndQuitEnds();
    void taskWithoutDishTypeShowsNotice_data();
    void taskWithoutDishTypeShowsNotice();
    void recipeLifeCycle_data();
    void recipeLifeCycle();
    void unusableSettingsFileDoesNotStopStartUp_data();
    void unusableSettingsFileDoesNotStopStartUp();
    void staleSavesGoAtStartUp();
    void missingFontsAreToldAtStart_data();
    void missingFontsAreToldAtStart();

private:
    void Start(const QList<std::pair<QString, QString>>& environmentAdded = {});
    QByteArray Recipe(const QString& name) const;
    bool RecipeExists(const QString& name) const;
    bool OnlyWindowIs(const QString& caption, const Twips& client) const;
    bool FinishedWithExitCode(int code);
    QString Report() const;

    Desktop desktop_;
    std::unique_ptr<QTemporaryDir> recipes_;
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<ChildProcess> program_;
};

void ProgramTest::init()
{
    if (const QString why = Desktop::Unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY2(desktop_.Visible().isEmpty(), "a window of the program is already on the X server");
    recipes_ = std::make_unique<QTemporaryDir>();
    config_ = std::make_unique<QTemporaryDir>();
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(recipes_->isValid() && config_->isValid() && home_->isValid());
}

void ProgramTest::cleanup()
{
    if (QTest::currentTestFailed() && program_)
        qWarning().noquote() << Report();
    program_.reset();
    // Leave the screen empty for the next test.
    Desktop::WaitUntil([this] { return desktop_.Visible().isEmpty(); }, 5000);
}

void ProgramTest::Start(const QList<std::pair<QString, QString>>& environmentAdded)
{
    program_ = std::make_unique<ChildProcess>();
    program_->setProgram(QStringLiteral(LARDERWICK_PROGRAM));
    program_->setWorkingDirectory(recipes_->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The real X server at its own DPI, not a test platform or scale.
    for (const char* name : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                             "QT_ENABLE_HIGHDPI_SCALING"})
        environment.remove(QLatin1StringView(name));
    // Its settings file goes to a place of this test's own.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_->path());
    // Deleted recipes go to a trash of its own too.
    environment.insert(QStringLiteral("HOME"), home_->path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_->filePath(QStringLiteral("share")));
    for (const auto& [name, value] : environmentAdded)
        environment.insert(name, value);
    program_->setProcessEnvironment(environment);
    program_->start();
    QVERIFY2(program_->waitForStarted(10000), qPrintable(program_->errorString()));
    QVERIFY2(Desktop::WaitUntil([this] { return desktop_.Named(Menu::Caption).has_value(); }),
             "the main menu did not appear");
}

QByteArray ProgramTest::Recipe(const QString& name) const
{
    QFile file(QDir(recipes_->path()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProgramTest::RecipeExists(const QString& name) const
{
    return QFileInfo::exists(QDir(recipes_->path()).filePath(name));
}

// The window with this caption is on the screen at its place and size, and
// no other window of the program is.
bool ProgramTest::OnlyWindowIs(const QString& caption, const Twips& client) const
{
    const QList<XWindow> windows = desktop_.Visible();
    return windows.size() == 1 && windows.first().Name == caption
        && windows.first().Rect == ScreenRect(client);
}

bool ProgramTest::FinishedWithExitCode(int code)
{
    if (!program_->waitForFinished(10000))
        return false;
    return program_->exitStatus() == QProcess::NormalExit && program_->exitCode() == code;
}

QString ProgramTest::Report() const
{
    QString text = QStringLiteral("program state %1, exit code %2; windows:")
                       .arg(program_->state())
                       .arg(program_->exitCode());
    for (const XWindow& window : desktop_.Visible())
        text += QStringLiteral(" %1 \"%2\" %3x%4+%5+%6")
                    .arg(window.Id, window.Name)
                    .arg(window.Rect.width())
                    .arg(window.Rect.height())
                    .arg(window.Rect.x())
                    .arg(window.Rect.y());
    text +=
        QStringLiteral("; files: ") + QDir(recipes_->path()).entryList(QDir::Files | QDir::Hidden).join(u',');
    if (!desktop_.LastError().isEmpty())
        text += QStringLiteral("; ") + desktop_.LastError();
    text += QStringLiteral("; stderr: ") + QString::fromLocal8Bit(program_->readAllStandardError());
    return text;
}

void ProgramTest::menuAppearsAtItsPlaceAndQuitEnds()
{
    REQUIRE(Start());
    const std::optional<XWindow> menu = desktop_.Named(Menu::Caption);
    QVERIFY(menu);
    QCOMPARE(menu->Rect, QRect(141, 215, 473, 302));
    QCOMPARE(menu->Rect, ScreenRect(Menu::Client));
    QCOMPARE(desktop_.Visible().size(), 1);

    // The archive library and the cryptography it brings are loaded only
    // when an archive is read or made, not at every start.
    const QStringList libraries = MappedLibraries(program_->processId());
    QVERIFY2(libraries.filter(QStringLiteral("libQt6Widgets")).size() == 1, qPrintable(libraries.join(u' ')));
    for (const QString& unused : {QStringLiteral("libzip"), QStringLiteral("libcrypto")})
        QVERIFY2(libraries.filter(unused).isEmpty(), qPrintable(libraries.join(u' ')));

    desktop_.Click(CentreOf(Menu::Client, Menu::QuitButton, Menu::Frame1));
    QVERIFY2(FinishedWithExitCode(0), "Quit did not end the program with exit code 0");
    QVERIFY(desktop_.Visible().isEmpty());
    QVERIFY(QDir(recipes_->path()).isEmpty());
}

void ProgramTest::taskWithoutDishTypeShowsNotice_data()
{
    // clang-format off
    QTest::addColumn<Twips>("button");
    QTest::newRow("Add A Recipe") << Menu::AddButton;
    QTest::newRow("View/Edit A Recipe") << Menu::ViewEditButton;
    QTest::newRow("Delete A Recipe") << Menu::DeleteButton;
    // clang-format on
}

void ProgramTest::taskWithoutDishTypeShowsNotice()
{
    QFETCH(Twips, button);
    REQUIRE(Start());

    desktop_.Click(CentreOf(Menu::Client, button, Menu::Frame1));
    const QRect noticeRect(141, 237, 446, 183);
    QCOMPARE(ScreenRect(DishNotice::Client), noticeRect);
    QVERIFY2(Desktop::WaitUntil([&] {
                 const QList<XWindow> windows = desktop_.Visible();
                 return windows.size() == 1 && windows.first().Rect == noticeRect;
             }),
             "the notice did not take the menu's place");
    // No caption: the title bar shows no text.
    QCOMPARE(desktop_.At(noticeRect)->Name.trimmed(), QString());

    desktop_.Click(CentreOf(DishNotice::Client, DishNotice::Okay));
    QVERIFY2(Desktop::WaitUntil([this] { return OnlyWindowIs(Menu::Caption, Menu::Client); }),
             "\"Okay!\" did not bring back the menu alone");
    // A fresh menu: no dish type is chosen, so the same button shows the
    // notice again.
    desktop_.Click(CentreOf(Menu::Client, button, Menu::Frame1));
    QVERIFY2(Desktop::WaitUntil([&] { return desktop_.At(noticeRect).has_value(); }),
             "the fresh menu opened a task without a dish type");
    QCOMPARE(program_->state(), QProcess::Running);
    QVERIFY(QDir(recipes_->path()).isEmpty());
}

// Delete keeps no copy, as designed, unless the settings file asks for the
// trash.
void ProgramTest::recipeLifeCycle_data()
{
    // clang-format off
    QTest::addColumn<bool>("deleteToTrash");
    QTest::newRow("deleted for good") << false;
    QTest::newRow("DeleteToTrash=true") << true;
    // clang-format on
}

void ProgramTest::recipeLifeCycle()
{
    QFETCH(bool, deleteToTrash);
    if (deleteToTrash) {
        QVERIFY(QDir(config_->path()).mkpath(QStringLiteral("larderwick")));
        QFile settings(config_->filePath(QStringLiteral("larderwick/larderwick.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        QVERIFY(settings.write("[General]\nDeleteToTrash=true\n") > 0);
    }
    REQUIRE(Start());
    const QPoint dessert = CentreOf(Menu::Client, Menu::Dessert, Menu::Frame2);

    // Add.
    desktop_.Click(dessert);
    desktop_.Click(CentreOf(Menu::Client, Menu::AddButton, Menu::Frame1));
    QVERIFY2(Desktop::WaitUntil([this] { return OnlyWindowIs(Add::Caption, Add::Client); }),
             "the Add window did not open in the menu's place");
    // xdotool cannot drag a file, so the drop itself is driven in the window
    // tests. Here: the installed program's window takes part in XDND on a
    // real server (version 5), which Qt marks on every window it makes; the
    // window tests show what the Add window then does with a drop.
    {
        const std::optional<XWindow> add = desktop_.Named(Add::Caption);
        QVERIFY(add);
        ChildProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), add->Id, QStringLiteral("-f"), QStringLiteral("XdndAware"),
                     QStringLiteral("32c"), QStringLiteral("XdndAware")});
        QVERIFY(xprop.waitForFinished(10000));
        QCOMPARE(xprop.readAllStandardOutput().trimmed(), QByteArray("XdndAware(ATOM) = 5"));
    }
    desktop_.Click(CentreOf(Add::Client, Add::Name));
    desktop_.Type(QStringLiteral("Apple Pie"));
    desktop_.Click(CentreOf(Add::Client, Add::Ingredients, Add::IngredientsFrame));
    desktop_.Type(QStringLiteral("Apples and sugar"));
    desktop_.Click(CentreOf(Add::Client, Add::Directions, Add::DirectionsFrame));
    desktop_.Type(QStringLiteral("Bake for an hour"));
    desktop_.Click(CentreOf(Add::Client, Add::Save));
    const QByteArray added = larderwick::testing::ApplePieBytes;
    QCOMPARE(added.size(), 56);
    QVERIFY2(Desktop::WaitUntil([&] { return Recipe(QStringLiteral("Apple Pie.des")) == added; }),
             "Save Recipe did not write Apple Pie.des");
    QVERIFY2(Desktop::WaitUntil([this] { return OnlyWindowIs(Menu::Caption, Menu::Client); }),
             "the menu did not come back after the save");
    QCOMPARE(QDir(recipes_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Apple Pie.des")});

    // Find it in View/Edit and open it.
    desktop_.Click(dessert);
    desktop_.Click(CentreOf(Menu::Client, Menu::ViewEditButton, Menu::Frame1));
    QVERIFY2(Desktop::WaitUntil([this] { return OnlyWindowIs(Select::Caption, Select::Client); }),
             "the Select window did not open");
    desktop_.Click(CentreOf(Select::Client, Select::FirstEntry));
    desktop_.Click(CentreOf(Select::Client, Select::SelectButton));
    QVERIFY2(Desktop::WaitUntil([this] { return OnlyWindowIs(Edit::Caption, Edit::Client); }),
             "the Edit window did not open on the chosen recipe");

    // Change the ingredients and save: the file changes, the window stays.
    desktop_.Click(CentreOf(Edit::Client, Edit::Ingredients, Edit::IngredientsFrame));
    desktop_.Key(QStringLiteral("ctrl+a"));
    desktop_.Type(QStringLiteral("Apples, sugar and cinnamon"));
    desktop_.Click(CentreOf(Edit::Client, Edit::Save));
    const QByteArray changed("Apple Pie\r\nApples, sugar and cinnamon\r\nBake for an hour\r\nDessert\r\n");
    QVERIFY2(Desktop::WaitUntil([&] { return Recipe(QStringLiteral("Apple Pie.des")) == changed; }),
             "Save Recipe in the Edit window did not write the change");
    QVERIFY(OnlyWindowIs(Edit::Caption, Edit::Client));
    desktop_.Click(CentreOf(Edit::Client, Edit::Close));
    QVERIFY2(Desktop::WaitUntil([this] { return OnlyWindowIs(Menu::Caption, Menu::Client); }),
             "Close did not bring back the menu");

    // Delete it.
    desktop_.Click(dessert);
    desktop_.Click(CentreOf(Menu::Client, Menu::DeleteButton, Menu::Frame1));
    QVERIFY2(Desktop::WaitUntil([this] { return OnlyWindowIs(Delete::Caption, Delete::Client); }),
             "the Delete window did not open");
    desktop_.Click(CentreOf(Delete::Client, Delete::FirstEntry));
    desktop_.Click(CentreOf(Delete::Client, Delete::DeleteButton));
    QVERIFY2(Desktop::WaitUntil([this] { return !RecipeExists(QStringLiteral("Apple Pie.des")); }),
             "Delete did not remove Apple Pie.des");
    QVERIFY(QDir(recipes_->path()).isEmpty());
    const QString trashed = home_->filePath(QStringLiteral("share/Trash/files/Apple Pie.des"));
    if (deleteToTrash)
        QCOMPARE(QFile(trashed).size(), changed.size());
    else
        QVERIFY(!QDir(home_->filePath(QStringLiteral("share/Trash"))).exists());
    QVERIFY(OnlyWindowIs(Delete::Caption, Delete::Client));

    // Delete with no name shows the file notice beside the window. The box
    // is emptied by hand: the list's re-read after the delete empties it too,
    // but a press that came before the re-read is in would find the old name.
    desktop_.Click(CentreOf(Delete::Client, Delete::NameBox));
    desktop_.Key(QStringLiteral("ctrl+a"));
    desktop_.Key(QStringLiteral("BackSpace"));
    desktop_.Click(CentreOf(Delete::Client, Delete::DeleteButton));
    const QRect fileNotice = ScreenRect(FileNotice::Client);
    QVERIFY2(Desktop::WaitUntil([&] { return desktop_.At(fileNotice).has_value(); }),
             "Delete with no name did not show the file notice");
    QCOMPARE(desktop_.At(fileNotice)->Name.trimmed(), QString());
    QVERIFY(desktop_.Named(Delete::Caption));

    // Back to the menu with the notice still open, and quit from there.
    desktop_.Click(CentreOf(Delete::Client, Delete::CloseVisiblePart));
    QVERIFY2(
        Desktop::WaitUntil([&] { return desktop_.Named(Menu::Caption) && !desktop_.Named(Delete::Caption); }),
        "Close did not bring back the menu");
    QVERIFY(desktop_.At(fileNotice));
    desktop_.Click(CentreOf(Menu::Client, Menu::QuitButton, Menu::Frame1));
    QVERIFY2(FinishedWithExitCode(0),
             "Quit with the file notice open did not end the program with exit code 0");
    QVERIFY(desktop_.Visible().isEmpty());
}

void ProgramTest::unusableSettingsFileDoesNotStopStartUp_data()
{
    // clang-format off
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << true << "it is a named pipe, not a regular file";
    QTest::newRow("folder") << false << "it is a folder, not a regular file";
    // clang-format on
}

// Nothing writes to the FIFO, so a program that opened it for reading
// would wait there and never show its menu.
void ProgramTest::unusableSettingsFileDoesNotStopStartUp()
{
    QFETCH(bool, fifo);
    QFETCH(QString, reason);
    const QString path = config_->filePath(QStringLiteral("larderwick/larderwick.ini"));
    QVERIFY(QDir(config_->path()).mkdir(QStringLiteral("larderwick")));
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir(config_->path()).mkpath(QStringLiteral("larderwick/larderwick.ini")));

    REQUIRE(Start());
    desktop_.Click(CentreOf(Menu::Client, Menu::QuitButton, Menu::Frame1));
    QVERIFY2(FinishedWithExitCode(0), "Quit did not end the program with exit code 0");
    const QStringList lines = QString::fromLocal8Bit(program_->readAllStandardError()).split(u'\n');
    const QString expected =
        QStringLiteral("larderwick: The settings file \"%1\" is not read: %2. It is left as "
                       "it is, and the owner's name is the account's, \"")
            .arg(path, reason);
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&](const QString& line) { return line.startsWith(expected); }),
             qPrintable(lines.join(u'|')));
    const QFileInfo place(path);
    QCOMPARE(place.isDir(), !fifo);
    QCOMPARE(place.isFile(), false);
    const QDir folder(config_->filePath(QStringLiteral("larderwick")));
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("larderwick.ini")});
}

void ProgramTest::staleSavesGoAtStartUp()
{
    // Temporary files as saves make them: two left by saves cut short two
    // hours ago, one of a save going on now; and a look-alike of another program.
    const QDir recipes(recipes_->path());
    const QStringList old{QStringLiteral(".larderwick-save-3e9a0c.tmp"),
                          QStringLiteral(".larderwick-save-77f1.tmp"),
                          QStringLiteral(".larderwick-save-77f1.tmp.bak")};
    const QString fresh = QStringLiteral(".larderwick-save-9b2d.tmp");
    for (const QString& name : old + QStringList{fresh}) {
        QFile file(recipes.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("Apple Pie\r\nApples"), qint64(17));
    }
    const timespec then{::time(nullptr) - 2 * 3600, 0};
    const timespec times[2]{then, then};
    for (const QString& name : old)
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(recipes.filePath(name)).constData(), times, 0), 0);

    // Gone once the menu is up, swept behind its first frame; the rest stays.
    REQUIRE(Start());
    QTRY_COMPARE(recipes.entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral(".larderwick-save-77f1.tmp.bak"), fresh}));
    desktop_.Click(CentreOf(Menu::Client, Menu::QuitButton, Menu::Frame1));
    QVERIFY2(FinishedWithExitCode(0), "Quit did not end the program with exit code 0");
}

void ProgramTest::missingFontsAreToldAtStart_data()
{
    // clang-format off
    QTest::addColumn<QString>("fonts");     // the one folder the font system searches
    QTest::addColumn<QStringList>("told");  // the start of each line about fonts on standard error
    QTest::newRow("no font at all")
        << QString() << QStringList{QStringLiteral(
               "larderwick: No fonts are installed, so the windows' text shows as empty boxes. Install Liberation Mono "
               "and Liberation Sans (Debian's fonts-liberation2), which stand in for the windows' \"Courier New\", "
               "\"Arial\" and \"MS Sans Serif\".")};
    const QString drawn = QStringLiteral(", which stands in for it, is installed, so the windows' text in it is drawn "
                                         "in \"DejaVu");
    QTest::newRow("neither the fonts nor their stand-ins")
        << QStringLiteral("/usr/share/fonts/truetype/dejavu")
        << QStringList{QStringLiteral("larderwick: Neither \"Courier New\" nor Liberation Mono") + drawn,
                       QStringLiteral("larderwick: Neither \"Arial\" nor Liberation Sans") + drawn,
                       QStringLiteral("larderwick: Neither \"MS Sans Serif\" nor Liberation Sans") + drawn};
    QTest::newRow("the stand-ins") << QStringLiteral("/usr/share/fonts/truetype/liberation2") << QStringList();
    // clang-format on
}

// The font system is given a configuration of the test's own, which
// searches one folder only.
void ProgramTest::missingFontsAreToldAtStart()
{
    QFETCH(QString, fonts);
    QFETCH(QStringList, told);
    const QDir config(config_->path());
    if (fonts.isEmpty()) {
        QVERIFY(config.mkdir(QStringLiteral("no-fonts")));
        fonts = config.filePath(QStringLiteral("no-fonts"));
    } else if (!QFileInfo(fonts).isDir()) {
        QSKIP(qPrintable(fonts + QStringLiteral(" is not on this machine")));
    }
    QFile file(config.filePath(QStringLiteral("fonts.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                       "  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n</fontconfig>\n")
            .arg(fonts, config.filePath(QStringLiteral("font-cache")))
            .toUtf8());
    file.close();

    Start({{QStringLiteral("FONTCONFIG_FILE"), file.fileName()}});
    desktop_.Click(CentreOf(Menu::Client, Menu::QuitButton, Menu::Frame1));
    QVERIFY2(FinishedWithExitCode(0), "Quit did not end the program with exit code 0");
    QStringList lines = QString::fromLocal8Bit(program_->readAllStandardError()).split(u'\n');
    lines.removeIf([](const QString& line) {
        return !line.startsWith(QStringLiteral("larderwick: No fonts"))
            && !line.startsWith(QStringLiteral("larderwick: Neither"));
    });
    QCOMPARE(lines.size(), told.size());
    for (qsizetype i = 0; i < told.size(); ++i)
        QVERIFY2(lines[i].startsWith(told[i]), qPrintable(lines[i]));
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
