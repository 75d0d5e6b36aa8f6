#include "Console.h"
#include "Recipes.h"
#include "SameRecipe.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace larderwick::cli {

namespace {

const char* const DuplicatesUsage =
    "Usage: larderwick duplicates\n"
    "Lists the recipes of the current folder that are likely the same as\n"
    "another, a group at a time with what differs between them: the same\n"
    "ingredients under other names, the same name under other dish types, and\n"
    "the copies sync tools leave beside a file they could not merge\n"
    "(\"Apple Pie.sync-conflict-20261220-101010-ABCDEF.des\",\n"
    "\"Apple Pie (conflicted copy).des\"). Names and ingredients are compared\n"
    "with letter case, accents and blanks folded. Nothing is changed.\n"
    "\n"
    "Options:\n"
    "  -h, --help      show this help and exit\n";

// The names sync tools give the copy of a file changed in two places, the
// original's name before them: Syncthing's, Dropbox's and Nextcloud's
// ("(conflicted copy)", "(Anna's conflicted copy 2026-12-20)",
// "(conflicted copy 2026-12-20 101010)"), ownCloud's older one and
// Seafile's. Each is matched on the name without its extension.
const QRegularExpression& ConflictCopy()
{
    static const QRegularExpression pattern(
        u"^(.+?)(?:\\.sync-conflict-\\d{8}-\\d{6}-[A-Z0-9]+"
        u"| \\((?:[^()]*'s )?conflicted copy(?: \\d{4}-\\d{2}-\\d{2}(?: \\d+)?)?\\)"
        u"|_conflict-\\d{8}-\\d{6}"
        u"| \\(SFConflict [^()]+ \\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}\\))$"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The original's name of a conflict copy's, or empty.
QString OriginalOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return {};
    const QRegularExpressionMatch match = ConflictCopy().match(QStringView(fileName).first(dot));
    return match.hasMatch() ? match.captured(1) + fileName.sliced(dot) : QString();
}

enum class Kind { SameContent, SameName, ConflictCopy };

struct Member {
    QString FileName;
    RecipeRecord Record;
};

struct Group {
    Kind Of;
    std::vector<Member> Members;
};

// What differs between the group's recipes, item by item: each one's text,
// or only its letter case, accents or blanks.
QString Differences(const Group& group)
{
    QStringList said;
    for (const auto& [field, name] : {std::pair(&RecipeRecord::RecipeName, u"names"_s),
                                      std::pair(&RecipeRecord::Ingredients, u"ingredients"_s),
                                      std::pair(&RecipeRecord::Directions, u"directions"_s)}) {
        const Member& first = group.Members.front();
        const auto exactly = [&](const Member& m) { return m.Record.*field == first.Record.*field; };
        if (std::all_of(group.Members.begin(), group.Members.end(), exactly))
            continue;
        const std::string folded = FoldedText(first.Record.*field);
        const bool alike = std::all_of(group.Members.begin(), group.Members.end(), [&](const Member& m) {
            return FoldedText(m.Record.*field) == folded;
        });
        said.append(alike ? u"the %1 differ only in letter case, accents or blanks"_s.arg(name)
                          : u"the %1 differ"_s.arg(name));
    }
    if (said.isEmpty())
        return group.Of == Kind::SameName ? u"only the dish types differ"_s : u"only the file names differ"_s;
    return said.join(u"; "_s);
}

QString Heading(Kind kind)
{
    switch (kind) {
    case Kind::SameContent:
        return u"Same ingredients under other names"_s;
    case Kind::SameName:
        return u"Same name under other dish types"_s;
    case Kind::ConflictCopy:
        return u"Conflict copies beside their original"_s;
    }
    return {};
}

// What each file is known by while the folder is read: the hashes of its
// folded name and ingredients, a few bytes a file.
struct Seen {
    std::size_t Name = 0;
    std::size_t Ingredients = 0;
    bool Read = false;
    bool HasIngredients = false;
};

class Finder {
public:
    Finder(const RecipeStore& store, const RecipeFiles& files, std::FILE* err)
        : store_(store),
          files_(files),
          err_(err)
    {}

    // Reads every file once; false when one could not be read.
    bool Read()
    {
        seen_.resize(std::size_t(files_.size()));
        std::vector<QString> failures(seen_.size());
        InParallel(files_.size(), [&]() -> std::function<void(qsizetype)> {
            return [&, reader = RecipeFileReader(store_)](qsizetype i) mutable {
                const RecipeFile file = files_[i];
                const Outcome<RecipeItemBytes> items = reader.ReadItems(*file.Listing, file.Row);
                if (!items) {
                    failures[std::size_t(i)] = items.Reason();
                    return;
                }
                const std::string ingredients = FoldedItem(items.Value()[ItemOf(&RecipeRecord::Ingredients)]);
                seen_[std::size_t(i)] = {
                    std::hash<std::string>{}(FoldedItem(items.Value()[ItemOf(&RecipeRecord::RecipeName)])),
                    std::hash<std::string>{}(ingredients), true, !ingredients.empty()};
            };
        });
        bool allRead = true;
        for (const QString& failure : failures) {
            if (!failure.isEmpty()) {
                Error(err_, failure);
                allRead = false;
            }
        }
        return allRead;
    }

    // The same ingredients (not none) under one dish type, whatever the names.
    void SameContent()
    {
        Runs(
            [&](qsizetype i) {
                return std::pair(std::size_t(files_[i].Type - DishTypeTable.data()),
                                 seen_[std::size_t(i)].Ingredients);
            },
            [&](qsizetype i) { return seen_[std::size_t(i)].HasIngredients; },
            [&](const Member& m, const DishType* type) {
                return ContentKey(type, {}, FoldedText(m.Record.Ingredients));
            },
            Kind::SameContent);
    }

    // The same name under two dish types or more.
    void SameName()
    {
        Runs([&](qsizetype i) { return std::pair(seen_[std::size_t(i)].Name, std::size_t(0)); },
             [](qsizetype) { return true; },
             [](const Member& m, const DishType*) { return FoldedText(m.Record.RecipeName); },
             Kind::SameName);
    }

    // Each original with the conflict copies beside it. The copies are
    // left out of the other groups, where they would only be told again.
    void ConflictCopies()
    {
        std::map<QString, std::vector<QString>> copies;
        for (qsizetype i = 0; i < files_.size(); ++i) {
            const QString copy = files_[i].FileName();
            const QString original = OriginalOf(copy);
            if (original.isEmpty())
                continue;
            const Outcome<QString> existing = store_.ExistingFileFor(original);
            if (existing && !existing.Value().isEmpty() && existing.Value() != copy) {
                copies[existing.Value()].push_back(copy);
                copies_.insert(copy);
            }
        }
        for (auto& [original, names] : copies) {
            Group group{Kind::ConflictCopy, {}};
            names.insert(names.begin(), original);
            for (const QString& name : names)
                if (const Outcome<RecipeRecord> record = store_.ReadRecipe(name))
                    group.Members.push_back({name, record.Value()});
            if (group.Members.size() > 1)
                groups_.push_back(std::move(group));
        }
    }

    void PrintGroups(std::FILE* out)
    {
        std::sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) {
            return std::pair(a.Of, a.Members.front().FileName) < std::pair(b.Of, b.Members.front().FileName);
        });
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            const Group& group = groups_[g];
            QString text = g == 0 ? QString() : u"\n"_s;
            text += u"%1 (%2):\n"_s.arg(Heading(group.Of), Differences(group));
            for (const Member& member : group.Members)
                text += u"  "_s + Shown(member.FileName) + u'\t' + Shown(member.Record.RecipeName) + u'\n';
            Print(out, text);
        }
    }

private:
    // The files whose `hashed` value they share with another, those the
    // filter lets by, read again and grouped by their exact `key`, so that
    // hashes that only happen to meet make no group.
    void Runs(const std::function<std::pair<std::size_t, std::size_t>(qsizetype)>& hashed,
              const std::function<bool(qsizetype)>& counted,
              const std::function<std::string(const Member&, const DishType*)>& key, Kind kind)
    {
        std::vector<qsizetype> order;
        for (qsizetype i = 0; i < files_.size(); ++i)
            if (seen_[std::size_t(i)].Read && !copies_.contains(files_[i].FileName()) && counted(i))
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return hashed(a) < hashed(b); });
        for (std::size_t first = 0; first < order.size();) {
            std::size_t last = first + 1;
            while (last < order.size() && hashed(order[last]) == hashed(order[first]))
                ++last;
            if (last - first > 1)
                Confirm({order.begin() + qsizetype(first), order.begin() + qsizetype(last)}, key, kind);
            first = last;
        }
    }

    // A file that cannot be read again here was told when the folder was
    // read, or has gone since; it is in no group.
    void Confirm(std::vector<qsizetype> run,
                 const std::function<std::string(const Member&, const DishType*)>& key, Kind kind)
    {
        std::sort(run.begin(), run.end());
        std::map<std::string, std::vector<std::pair<Member, const DishType*>>> exact;
        for (const qsizetype i : run) {
            const QString name = files_[i].FileName();
            if (const Outcome<RecipeRecord> record = store_.ReadRecipe(name)) {
                Member member{name, record.Value()};
                std::string k = key(member, files_[i].Type);
                exact[std::move(k)].emplace_back(std::move(member), files_[i].Type);
            }
        }
        for (auto& [k, members] : exact) {
            if (members.size() < 2)
                continue;
            if (kind == Kind::SameName && std::all_of(members.begin(), members.end(), [&](const auto& m) {
                    return m.second == members.front().second;
                }))
                continue;
            Group group{kind, {}};
            for (auto& [member, type] : members)
                group.Members.push_back(std::move(member));
            groups_.push_back(std::move(group));
        }
    }

    const RecipeStore& store_;
    const RecipeFiles& files_;
    std::FILE* err_;
    std::vector<Seen> seen_;
    QSet<QString> copies_;
    std::vector<Group> groups_;
};

} // namespace

int RunDuplicates(int argc, const char* const argv[], std::FILE* out, std::FILE* err)
{
    Arguments arguments;
    if (const auto stop = Start(argc, argv, {Help}, DuplicatesUsage, out, err, arguments))
        return *stop;
    if (!arguments.Rest().isEmpty())
        return UsageError(
            err, u"duplicates: unexpected argument \"%1\""_s.arg(ShownArgument(arguments.Rest().first())),
            "duplicates");
    const RecipeStore store = RecipeStore::WorkingDirectory();
    const Outcome<RecipeFiles> listed = ListFiles(store, nullptr);
    if (!listed) {
        Error(err, listed.Reason());
        return 1;
    }
    Finder finder(store, listed.Value(), err);
    const bool allRead = finder.Read();
    finder.ConflictCopies();
    finder.SameContent();
    finder.SameName();
    finder.PrintGroups(out);
    return allRead ? 0 : 1;
}

} // namespace larderwick::cli
