// The owner's name in the settings file.
#include "OtherUser.h"
#include "PosixFile.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs LoadOwnerName, LoadDeleteToTrash and SettingsFilePath against real files and folders made
// in temporary directories. Most tests come in pairs: a _data slot supplies rows of file bytes or
// set-ups with the expected outcome, and the slot of the same name lays out one row on disk, calls
// the loader and compares. Besides the returned value, the tests check what was left behind, using
// Read, Entries and Kind to show that existing files were not altered and that no stray ones
// appeared. Account stands in for the system's account name and counts its calls, which shows
// whether the loader fell back to it. QSettings serves as a second reader of the same files.
const QString FromAccount = QStringLiteral("Ann From-The-Account");

// An account-name source that counts how often it is asked.
struct Account {
    QString Name = FromAccount;
    int Asked = 0;
    // The returned function holds a pointer to this object, so the Account must outlive it and
    // must stay where it is. That pointer is also what lets a test read Asked after the loader has
    // run.
    larderwick::AccountNameSource Source()
    {
        return [this] {
            ++Asked;
            return Name;
        };
    }
};

// Opening with WriteOnly empties a file that already exists. The file is closed when the helper
// returns, so the bytes are on disk before the loader looks. A failed check returns from this
// helper alone: the calling test carries on, but is recorded as failed.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Answers with a marker text when the file cannot be opened, so that a missing or forbidden file
// is not mistaken for an empty one in a comparison.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Hidden and System are needed so that dot files, pipes and dangling links are listed too; without
// them a leftover of that sort would go unnoticed. Sorting by name makes two listings comparable.
QStringList Entries(const QString& directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// Sums up in one string what stands at a path, so that a test can take it before and after a call
// and compare. The type is settled before any content is read, because opening a FIFO for reading
// would wait for a writer.
QString Kind(const QString& path)
{
    struct stat place {};
    // lstat looks at the link itself. With stat, a dangling link or a link loop would come out as
    // missing, and a link to a folder would look like the folder.
    if (::lstat(QFile::encodeName(path).constData(), &place) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(place.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISFIFO(place.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(place.st_mode))
        return QStringLiteral("folder holding ") + Entries(path).join(u',');
    // The mask drops the file type and keeps the permission bits, printed in octal: a 0644 file
    // holding x gives "file mode 644: x". Latin-1 turns each byte into one character, so a changed
    // byte shows whatever the encoding. The content is appended after arg() has run, so a percent
    // sign in it is harmless.
    return QStringLiteral("file mode %1: ").arg(place.st_mode & 07777, 0, 8)
        + QString::fromLatin1(Read(path));
}

// What QSettings makes of a stored line: the same name where both read it
// alike, another one where it mangles it; not compared where it reads the
// file differently altogether.
enum class ByQSettings { Same, Other, NotCompared };

// What stands at the settings file's place instead of a readable file.
enum class Unusable { Fifo, LinkToFifo, Folder, LinkToFolder, DanglingLink, LinkLoop, Mode000, Huge };

// Why the settings file cannot be made.
enum class Unwritable { FolderIsAFile, ReadOnlyFolder };

} // namespace

// These declarations let the enums travel through QVariant, which is how addColumn and QFETCH pass
// row values. They have to stand outside the namespace and ahead of the test class that uses them.
Q_DECLARE_METATYPE(ByQSettings)
Q_DECLARE_METATYPE(Unusable)
Q_DECLARE_METATYPE(Unwritable)

class SettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Delete keeps a copy in the trash only where the user asked, as
    // QSettings reads a boolean; nothing else, a missing file included, asks.
    void deleteToTrashIsAskedFor_data()
    {
        // clang-format off
        QTest::addColumn<std::optional<QByteArray>>("ini");
        QTest::addColumn<bool>("toTrash");
        const QByteArray g = "[General]\nOwnerName=Ann\n";
        // An empty optional means that no file is written at all, which differs from a file
        // without the key.
        QTest::newRow("no settings file") << std::optional<QByteArray>() << false;
        QTest::newRow("no key") << std::optional(g) << false;
        QTest::newRow("true") << std::optional(g + "DeleteToTrash=true\n") << true;
        QTest::newRow("True, blanks around") << std::optional(g + "  DeleteToTrash = True \n") << true;
        QTest::newRow("1") << std::optional(g + "DeleteToTrash=1\n") << true;
        QTest::newRow("false") << std::optional(g + "DeleteToTrash=false\n") << false;
        QTest::newRow("yes is no boolean") << std::optional(g + "DeleteToTrash=yes\n") << false;
        QTest::newRow("the last one counts") << std::optional(g + "DeleteToTrash=true\nDeleteToTrash=false\n") << false;
        QTest::newRow("another section") << std::optional(g + "[Other]\nDeleteToTrash=true\n") << false;
        QTest::newRow("commented out") << std::optional(g + "# DeleteToTrash=true\n") << false;
        // clang-format on
    }
    void deleteToTrashIsAskedFor()
    {
        QFETCH(std::optional<QByteArray>, ini);
        QFETCH(bool, toTrash);
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString path = directory.filePath(QStringLiteral("larderwick.ini"));
        // The inner scope closes the file, and so flushes it, before the loader reads it.
        if (ini) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(*ini), ini->size());
        }
        QCOMPARE(larderwick::LoadDeleteToTrash(path), toTrash);
        // Asking never makes or changes the file.
        QCOMPARE(QFile::exists(path), ini.has_value());
    }

    void storedNameIsReadAsItStands_data()
    {
        // clang-format off
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("owner");
        // Other is asserted just as Same is: such a row fails if QSettings comes to read the line
        // the way the loader does.
        QTest::addColumn<ByQSettings>("qsettings");
        // Part of the problem reported, for a file read with one.
        QTest::addColumn<std::optional<QString>>("note");

        const QByteArray g = "[General]\n";
        const auto Same = ByQSettings::Same;
        const auto Other = ByQSettings::Other;
        // A row without a note requires the reported problem to be empty.
        const std::optional<QString> none;
        QTest::newRow("plain") << g + "OwnerName=Margaret\n" << "Margaret" << Same << none;
        QTest::newRow("blanks kept") << g + "OwnerName=\" Ann Lee \"\n" << " Ann Lee " << Same << none;
        // An empty value is a stored name, not a missing one. The test's check that the account
        // was asked 0 times is what tells the two apart.
        QTest::newRow("deliberately empty") << g + "OwnerName=\n" << "" << Same << none;
        QTest::newRow("empty quotes") << g + "OwnerName=\"\"\n" << "" << Same << none;
        // Blanks and tabs go from around the key and from both ends of the value; the blank inside
        // the name stays. To keep outer blanks, a value has to be quoted, as in the row "blanks
        // kept".
        QTest::newRow("blanks around dropped") << g + "  OwnerName \t=   Ann Lee \t \n" << "Ann Lee" << Same << none;
        // QSettings splits an unquoted value at commas into a list, and a list of two does not
        // convert to a single string.
        QTest::newRow("comma") << g + "OwnerName=Smith, John\n" << "Smith, John" << Other << none;
        QTest::newRow("semicolon") << g + "OwnerName=Meg; Bob\n" << "Meg; Bob" << Other << none;
        QTest::newRow("hash") << g + "OwnerName=Meg #2\n" << "Meg #2" << Same << none;
        QTest::newRow("hash first") << g + "OwnerName=#1 Cook\n" << "#1 Cook" << Same << none;
        QTest::newRow("quotes inside") << g + "OwnerName=Meg \"Peg\" O'Hara\n" << "Meg \"Peg\" O'Hara" << Other << none;
        // The value begins and ends with a quote, but the opening one is already closed after Meg.
        // The quotes therefore do not enclose the whole value and remain part of the name.
        QTest::newRow("two quoted parts") << g + "OwnerName=\"Meg\" and \"Bob\"\n" << "\"Meg\" and \"Bob\"" << Other
                                          << none;
        QTest::newRow("quote not closed") << g + "OwnerName=\"Meg\n" << "\"Meg" << Other << none;
        // The last quote is escaped, so the opening one has no partner. The value then counts as
        // unquoted and is kept as it stands, backslash included.
        QTest::newRow("closing quote escaped") << g + "OwnerName=\"Meg\\\"\n" << "\"Meg\\\"" << Other << none;
        QTest::newRow("backslashes bare") << g + "OwnerName=C:\\Meg\\n \\\\ x\n" << "C:\\Meg\\n \\\\ x" << Other
                                          << none;
        // The line after it matters: a reader that takes a trailing backslash as a continuation
        // would pull Other=1 into the name.
        QTest::newRow("backslash last") << g + "OwnerName=Meg\\\nOther=1\n" << "Meg\\" << Other << none;
        QTest::newRow("equals") << g + "OwnerName=a=b==c\n" << "a=b==c" << Same << none;
        QTest::newRow("non-ASCII") << g + "OwnerName=Zo\xc3\xab \xc3\x85sa \xe6\x9d\x8e \xf0\x9f\x8d\xb0\n"
                                   << QString::fromUtf8("Zoë Åsa 李 🍰") << Same << none;
        // QSettings marks typed values with a leading @ and would unwrap this one to Meg; the
        // loader takes it literally.
        QTest::newRow("at sign bare") << g + "OwnerName=@String(Meg)\n" << "@String(Meg)" << Other << none;
        QTest::newRow("quoted with escapes")
            << g + "OwnerName=\"Smith, \\\"J\\\" \\\\ #1; x=y\"\n" << "Smith, \"J\" \\ #1; x=y" << Same << none;
        // Escapes count inside quotes: \xeb is ë, octal \101 is 65, the letter A, and \x263a is ☺.
        // The last two are a surrogate pair: 0x10000 + 0x3c * 0x400 + 0x370 gives U+1F370, the
        // cake.
        QTest::newRow("quoted hex and octal") << g + "OwnerName=\"Zo\\xeb \\101\\x263a \\xd83c\\xdf70\"\n"
                                              << QString::fromUtf8("Zoë A☺ 🍰") << Same << none;
        QTest::newRow("quoted controls") << g + "OwnerName=\"a\\tb\\?\\'\"\n" << "a\tb?'" << Same << none;
        // Neither \U nor \M is a known escape, so the backslash is kept and a Windows path
        // survives quoting.
        QTest::newRow("quoted, unknown escape kept") << g + "OwnerName=\"C:\\Users\\Meg\"\n" << "C:\\Users\\Meg"
                                                     << Other << none;
        // A leading @ is stored doubled, since a single one introduces a typed value in the
        // QSettings format; reading takes one off.
        QTest::newRow("quoted, leading @@") << g + "OwnerName=\"@@home\"\n" << "@home" << Same << none;
        QTest::newRow("CR LF") << QByteArray("[General]\r\nOwnerName=Ann Lee\r\nOther=1\r\n") << "Ann Lee" << Same
                               << none;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[General]\nOwnerName=Ann\n") << "Ann"
                                         << ByQSettings::NotCompared << none;
        // Keys ahead of the first section header count as belonging to General, while the later
        // one under Other does not replace Top.
        QTest::newRow("before any section")
            << QByteArray("OwnerName=Top\n[Other]\nOwnerName=No\n") << "Top" << Same << none;
        QTest::newRow("other sections ignored")
            << QByteArray("[Other]\nOwnerName=No\n[General]\nOwnerName=Yes\n[More]\nOwnerName=No\n") << "Yes" << Same
            << none;
        QTest::newRow("comment lines") << g + "; OwnerName=No\n# OwnerName=No\nOwnerName=Yes\n" << "Yes" << Same
                                       << none;
        QTest::newRow("last one counts") << g + "OwnerName=First\nOwnerName=Second\n" << "Second" << Same << none;
        // Byte e9 would open a three-byte UTF-8 sequence, but a blank follows, so the line is not
        // valid UTF-8. The name is still returned, read one byte per character, and the problem
        // text says so.
        QTest::newRow("Windows-1252 bytes") << g + "OwnerName=Jos\xe9 M\xfcller\n" << QString::fromUtf8("José Müller")
                                            << Other << std::optional<QString>(QStringLiteral("not UTF-8"));
        // clang-format on
    }
    void storedNameIsReadAsItStands()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, owner);
        QFETCH(ByQSettings, qsettings);
        QFETCH(std::optional<QString>, note);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("larderwick.ini"));
        Write(path, ini);

        Account account;
        const larderwick::OwnerNameSetting setting = larderwick::LoadOwnerName(path, account.Source());
        QCOMPARE(setting.Name, owner);
        if (!note) {
            QCOMPARE(setting.Problem, QString());
        } else {
            QVERIFY2(setting.Problem.contains(*note), qPrintable(setting.Problem));
            QVERIFY2(setting.Problem.contains(path), qPrintable(setting.Problem));
        }
        // A stored name must be found without consulting the account, even when it is empty.
        QCOMPARE(account.Asked, 0);
        QCOMPARE(Read(path), ini);
        QCOMPARE(Entries(directory.path()), QStringList{QStringLiteral("larderwick.ini")});
        // QSettings opens the file after the checks on bytes and folder contents, so nothing it
        // does can influence them.
        const QString byQSettings =
            QSettings(path, QSettings::IniFormat).value(QStringLiteral("OwnerName")).toString();
        switch (qsettings) {
        case ByQSettings::Same:
            QCOMPARE(byQSettings, owner);
            break;
        case ByQSettings::Other:
            QVERIFY2(byQSettings != owner, qPrintable(byQSettings));
            break;
        case ByQSettings::NotCompared:
            break;
        }
    }

    // A file that holds no name is someone's own: the account's name is
    // used and the file is not touched.
    void fileWithoutNameIsLeftAlone()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("larderwick.ini"));
        const QByteArray ini = "; kept as it is\n[General]\nTheme=dark\n";
        Write(path, ini);
        Account account;
        const larderwick::OwnerNameSetting setting = larderwick::LoadOwnerName(path, account.Source());
        QCOMPARE(setting.Name, FromAccount);
        // A file without a name is an ordinary case, so nothing is reported.
        QCOMPARE(setting.Problem, QString());
        QCOMPARE(Read(path), ini);
    }

    void seededNameReadsBackAsItIs_data()
    {
        // clang-format off
        QTest::addColumn<QString>("name");
        // The exact bytes expected on disk. Names are written bare where that reads back
        // unchanged, and quoted with escapes otherwise.
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("plain") << "Margaret Honeywell-Smythe" << QByteArray("[General]\nOwnerName=Margaret Honeywell-Smythe\n");
        QTest::newRow("non-ASCII bare") << QString::fromUtf8("Zoë Åsa 李 🍰")
                                        << QByteArray("[General]\nOwnerName=Zo\xc3\xab \xc3\x85sa \xe6\x9d\x8e \xf0\x9f\x8d\xb0\n");
        // Inside the quotes, only the double quotes and the backslash get a backslash in front;
        // the non-ASCII characters stay plain UTF-8.
        QTest::newRow("every awkward character")
            << QString::fromUtf8("Smith, \"J\" #1; a\\b=c 'Zoë' ☺")
            << QByteArray("[General]\nOwnerName=\"Smith, \\\"J\\\" #1; a\\\\b=c 'Zo\xc3\xab' \xe2\x98\xba\"\n");
        QTest::newRow("blanks around") << " Ann Lee " << QByteArray("[General]\nOwnerName=\" Ann Lee \"\n");
        QTest::newRow("leading at sign") << "@home" << QByteArray("[General]\nOwnerName=\"@@home\"\n");
        // A hex escape runs on for as long as hex digits follow, and c is one: \x1 followed by a
        // bare c would read back as the single character 0x1c. The c is therefore written as \x63.
        QTest::newRow("control characters") << QStringLiteral("a\tb") + QChar(1) + u'c' + QChar(1) + QChar(0x7f)
                                            << QByteArray("[General]\nOwnerName=\"a\\tb\\x1\\x63\\x1\\x7f\"\n");
        // Written bare, this name would read back as an empty quoted value.
        QTest::newRow("quotes only") << "\"\"" << QByteArray("[General]\nOwnerName=\"\\\"\\\"\"\n");
        // An empty account name is stored as well, so the next start finds a name and does not ask
        // again.
        QTest::newRow("none") << "" << QByteArray("[General]\nOwnerName=\n");
        // clang-format on
    }
    void seededNameReadsBackAsItIs()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QTemporaryDir directory;
        // Neither folder exists yet, so the loader has to make both before it can write the file.
        const QString path = directory.filePath(QStringLiteral("config/larderwick/larderwick.ini"));

        Account account{name};
        const larderwick::OwnerNameSetting seeded = larderwick::LoadOwnerName(path, account.Source());
        QCOMPARE(seeded.Name, name);
        QCOMPARE(seeded.Problem, QString());
        QCOMPARE(account.Asked, 1);
        QCOMPARE(Read(path), file);
        // No temporary file may remain beside the finished one.
        QCOMPARE(Entries(QFileInfo(path).path()), QStringList{QStringLiteral("larderwick.ini")});

        // Read back by this program, which no longer asks the account, and by QSettings.
        Account later{QStringLiteral("Someone Else")};
        // The second source gives a different name, so a fallback to the account would show in the
        // result as well as in the count.
        const larderwick::OwnerNameSetting again = larderwick::LoadOwnerName(path, later.Source());
        QCOMPARE(again.Name, name);
        QCOMPARE(again.Problem, QString());
        QCOMPARE(later.Asked, 0);
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("OwnerName")).toString(), name);
        QCOMPARE(Read(path), file);
    }

    // Uses the loader's default source, so the real account entry decides. The expected name is
    // the GECOS text up to its first comma, so "Ann Lee,Room 4" gives "Ann Lee"; when that part is
    // empty, it is the login name.
    void missingNameIsSeededFromTheAccountAndWrittenBack()
    {
        const passwd* entry = getpwuid(getuid());
        QVERIFY(entry);
        // The text is copied into a QString before the loader runs, because getpwuid may hand out
        // static storage that a later call overwrites.
        QString expected = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0);
        if (expected.isEmpty())
            expected = QString::fromLocal8Bit(entry->pw_name);

        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("config/larderwick.ini"));
        QCOMPARE(larderwick::LoadOwnerName(path).Name, expected);
        QSettings written(path, QSettings::IniFormat);
        // toString() gives an empty string for a missing key too, so the key's presence is checked
        // on its own.
        QVERIFY(written.contains(QStringLiteral("OwnerName")));
        QCOMPARE(written.value(QStringLiteral("OwnerName")).toString(), expected);
    }

    // Whatever stands at the file's place and is not a readable regular
    // file: start-up goes on with the account's name, says why on standard
    // error, and leaves the thing as it was.
    void unusableFileIsLeftAlone_data()
    {
        // clang-format off
        QTest::addColumn<Unusable>("setUp");
        // A piece of text that must occur in the reported problem. For the link loop and for mode
        // 000 it is the system's own error text, so those rows depend on the language of its
        // messages.
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << Unusable::Fifo << "a named pipe, not a regular file";
        QTest::newRow("symbolic link to a FIFO") << Unusable::LinkToFifo << "a symbolic link to a named pipe";
        QTest::newRow("folder") << Unusable::Folder << "a folder, not a regular file";
        QTest::newRow("symbolic link to a folder") << Unusable::LinkToFolder << "a symbolic link to a folder";
        QTest::newRow("symbolic link to nothing") << Unusable::DanglingLink << "a symbolic link to nothing";
        QTest::newRow("symbolic link loop") << Unusable::LinkLoop << "Too many levels of symbolic links";
        QTest::newRow("unreadable, mode 000") << Unusable::Mode000 << "Permission denied";
        QTest::newRow("larger than a settings file") << Unusable::Huge << "; a settings file may hold at most 1 MiB (1048576 bytes), so it was left unread.";
        // clang-format on
    }
    void unusableFileIsLeftAlone()
    {
        QFETCH(Unusable, setUp);
        QFETCH(QString, reason);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("larderwick.ini"));
        const QByteArray bytes = QFile::encodeName(path);
        const QString fifo = directory.filePath(QStringLiteral("pipe"));
        switch (setUp) {
        case Unusable::Fifo:
            // Nothing opens the writing end, so a plain blocking open of this pipe for reading
            // would hang the test instead of failing it.
            QCOMPARE(::mkfifo(bytes.constData(), 0600), 0);
            break;
        case Unusable::LinkToFifo:
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, path));
            break;
        case Unusable::Folder:
            QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("larderwick.ini")));
            break;
        case Unusable::LinkToFolder:
            QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("elsewhere")));
            QVERIFY(QFile::link(directory.filePath(QStringLiteral("elsewhere")), path));
            break;
        case Unusable::DanglingLink:
            // If the loader wrote through the link, gone.ini would appear, and the later
            // comparison of the folder's entries would catch it.
            QVERIFY(QFile::link(directory.filePath(QStringLiteral("gone.ini")), path));
            break;
        case Unusable::LinkLoop:
            // The link points at itself, so following it cannot end and the system gives up with
            // an error.
            QVERIFY(QFile::link(path, path));
            break;
        case Unusable::Mode000:
            Write(path, "[General]\nOwnerName=Margaret\n");
            QCOMPARE(::chmod(bytes.constData(), 0), 0);
            // Another user must be able to reach the file, and could replace it.
            QCOMPARE(::chmod(QFile::encodeName(directory.path()).constData(), 0777), 0);
            break;
        case Unusable::Huge:
            // 2 << 20 is 2097152 newlines, twice the limit of 1048576 bytes. The name stands at
            // the very start, so a loader that read just the first part would return Margaret
            // instead of the account's name.
            Write(path, "[General]\nOwnerName=Margaret\n" + QByteArray(2 << 20, '\n'));
            break;
        }
        // Taken once the set-up is complete, including the changed mode, so a difference found
        // later comes from the loader.
        const QString before = Kind(path);
        const QStringList entriesBefore = Entries(directory.path());

        Account account;
        larderwick::OwnerNameSetting setting;
        if (setUp == Unusable::Mode000) {
            bool refused = false;
            // Permission bits do not hold root back, hence the detour through another user. The
            // results come back through variables captured by reference, so the function has to
            // run in this process and finish before the call returns. A non-empty answer skips the
            // test.
            const QString cannot = larderwick::testing::AsAnotherUserWhenRoot([&] {
                // Tries the open directly first. The loader is called only if this is refused,
                // since otherwise the case would not be the one under test.
                const larderwick::FileDescriptor probe(::open(bytes.constData(), O_RDONLY));
                refused = !probe.Valid();
                if (refused)
                    setting = larderwick::LoadOwnerName(path, account.Source());
            });
            if (!cannot.isEmpty())
                QSKIP(qPrintable(cannot));
            // Without this check, a system that lets the file be read would leave the default
            // setting behind, and the later comparisons would fail with a misleading message.
            QVERIFY2(refused, "the mode 000 file can be read here, so it cannot show the case");
        } else {
            setting = larderwick::LoadOwnerName(path, account.Source());
        }

        QCOMPARE(setting.Name, FromAccount);
        // The message must quote both the path and the name used instead, and stay on one line.
        QVERIFY2(setting.Problem.contains(u'"' + path + u'"'), qPrintable(setting.Problem));
        QVERIFY2(setting.Problem.contains(reason), qPrintable(setting.Problem));
        QVERIFY2(setting.Problem.contains(u'"' + FromAccount + u'"'), qPrintable(setting.Problem));
        QVERIFY2(!setting.Problem.contains(u'\n'), qPrintable(setting.Problem));
        QCOMPARE(Kind(path), before);
        QCOMPARE(Entries(directory.path()), entriesBefore);
    }

    // A file that is not there is made; when that cannot be done, the
    // program still starts, and says why.
    void seedingThatFailsIsReported_data()
    {
        // clang-format off
        QTest::addColumn<Unwritable>("setUp");
        QTest::addColumn<QString>("reason");
        QTest::newRow("its folder is a file") << Unwritable::FolderIsAFile << "Not a directory";
        QTest::newRow("its folder may not be written") << Unwritable::ReadOnlyFolder << "Permission denied";
        // clang-format on
    }
    void seedingThatFailsIsReported()
    {
        QFETCH(Unwritable, setUp);
        QFETCH(QString, reason);
        QTemporaryDir directory;
        const QString folder = directory.filePath(QStringLiteral("larderwick"));
        const QString path = folder + QStringLiteral("/larderwick.ini");
        // Either a regular file takes the folder's place, so that no path below it can resolve, or
        // the folder exists but refuses new entries.
        if (setUp == Unwritable::FolderIsAFile) {
            Write(folder, "not a folder\n");
        } else {
            QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("larderwick")));
            // Mode 0755 lets another user pass through the temporary directory, and 0555 on the
            // inner folder allows listing and entering but not creating. The refusal then comes
            // from the inner folder, not from the way to it.
            QCOMPARE(::chmod(QFile::encodeName(directory.path()).constData(), 0755), 0);
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        }
        // Describes the folder rather than the settings file, so it covers both set-ups: the
        // content of the file in its place, or the list of entries, where a leftover temporary
        // file would show.
        const QString before = Kind(folder);

        Account account;
        larderwick::OwnerNameSetting setting;
        if (setUp == Unwritable::ReadOnlyFolder) {
            bool refused = false;
            const QString cannot = larderwick::testing::AsAnotherUserWhenRoot([&] {
                const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/probe"));
                // O_EXCL makes sure the probe creates a new file. If that succeeds the folder is
                // writable, so the probe is removed again and the loader is not called.
                const larderwick::FileDescriptor made(
                    ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600));
                refused = !made.Valid();
                if (!refused)
                    ::unlink(probe.constData());
                if (refused)
                    setting = larderwick::LoadOwnerName(path, account.Source());
            });
            if (!cannot.isEmpty())
                QSKIP(qPrintable(cannot));
            QVERIFY2(refused, "the read-only folder can be written here, so it cannot show the case");
        } else {
            setting = larderwick::LoadOwnerName(path, account.Source());
        }

        QCOMPARE(setting.Name, FromAccount);
        QVERIFY2(setting.Problem.contains(u'"' + path + u'"'), qPrintable(setting.Problem));
        QVERIFY2(setting.Problem.contains(QStringLiteral("could not be written")),
                 qPrintable(setting.Problem));
        QVERIFY2(setting.Problem.contains(reason), qPrintable(setting.Problem));
        QVERIFY2(!setting.Problem.contains(u'\n'), qPrintable(setting.Problem));
        QCOMPARE(Kind(folder), before);
    }

    void settingsFileLivesInTheUsersConfigurationDirectory()
    {
        // The variable stays set for the rest of the process. Slots run in the order they are
        // declared and this is the last; the other tests pass explicit paths.
        qputenv("XDG_CONFIG_HOME", "/tmp/larderwick-config-probe");
        QCOMPARE(larderwick::SettingsFilePath(),
                 QStringLiteral("/tmp/larderwick-config-probe/larderwick/larderwick.ini"));
    }
};

// Supplies main(), which creates the application object and runs the test slots. The generated moc
// source is included after it because the Q_OBJECT class is defined in this source file rather
// than in a header.
QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
