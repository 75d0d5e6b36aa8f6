/*
 * Builds a byte key from a recipe's dish type, name and ingredients, and finds which file already
 * has an equal key. The first lookup lists the folder and hashes each file's key on several
 * threads. Later lookups search those sorted hashes, then the files added since, and confirm each
 * candidate by reading it again and comparing whole keys.
 */
#include "SameRecipe.h"

#include "Folding.h"

#include <algorithm>
#include <functional>

namespace larderwick::cli {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The folded bytes with their blanks made single spaces.
std::string Squeezed(std::string_view folded)
{
    // A blank is only noted here and written once another character follows, so blanks at either
    // end vanish: " a \r\n b " gives "a b".
    std::string squeezed;
    squeezed.reserve(folded.size());
    bool blank = false;
    for (const char c : folded) {
        if (IsBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !squeezed.empty())
            squeezed.push_back(' ');
        blank = false;
        squeezed.push_back(c);
    }
    return squeezed;
}

std::size_t HashOf(const std::string& key)
{
    return std::hash<std::string>{}(key);
}

} // namespace

std::string FoldedItem(QByteArrayView recipeBytes)
{
    std::string folded;
    const std::size_t end = FoldRecipeBytes(recipeBytes, folded, 0);
    return Squeezed(std::string_view(folded.data(), end));
}

// Must give the same bytes as FoldedItem for the same text: Load hashes keys made there, while
// Holds compares keys made here.
std::string FoldedText(const QString& text)
{
    return Squeezed(FoldRecipeText(text).toStdString());
}

std::string ContentKey(const DishType* type, const std::string& foldedName,
                       const std::string& foldedIngredients)
{
    std::string key;
    key.reserve(foldedName.size() + foldedIngredients.size() + 2);
    // The row's offset in the table, as one byte, so `type` must point into DishTypeTable and may
    // not be null.
    key.push_back(char(type - DishTypeTable.data()));
    key += foldedName;
    // No fold holds a NUL byte where a name could end.
    key.push_back('\0');
    key += foldedIngredients;
    return key;
}

std::string ContentKeyOf(const DishType* type, const RecipeRecord& record)
{
    return ContentKey(type, FoldedText(record.RecipeName), FoldedText(record.Ingredients));
}

Outcome<void> FolderContents::Load()
{
    Outcome<RecipeFiles> listed = ListFiles(store_, nullptr);
    if (!listed)
        return Outcome<void>::Failure(listed.Reason());
    files_ = std::move(listed).Value();
    hashes_.resize(std::size_t(files_.size()));
    // A file that cannot be read is left out: no recipe can be the same as
    // it, and the save that would land on it meets it in its own checks.
    constexpr std::size_t Unread = 0;
    InParallel(files_.size(), [&]() -> std::function<void(qsizetype)> {
        return [&, reader = RecipeFileReader(store_)](qsizetype i) mutable {
            const RecipeFile file = files_[i];
            const Outcome<RecipeItemBytes> items = reader.ReadItems(*file.Listing, file.Row);
            // Each call writes only its own index's slot, sized beforehand, so the threads need no
            // lock. A key that happens to hash to 0 also meets the unread files, and Holds turns
            // those away.
            hashes_[std::size_t(i)] = {Unread, quint32(i)};
            if (!items)
                return;
            constexpr std::size_t Name = ItemOf(&RecipeRecord::RecipeName);
            constexpr std::size_t Ingredients = ItemOf(&RecipeRecord::Ingredients);
            hashes_[std::size_t(i)].first = HashOf(ContentKey(file.Type, FoldedItem(items.Value()[Name]),
                                                              FoldedItem(items.Value()[Ingredients])));
        };
    });
    // Find's equal_range needs this order; equal hashes stay in the order of files_.
    std::sort(hashes_.begin(), hashes_.end());
    // Set only after a listing that worked, so after a failure the next Find tries again.
    loaded_ = true;
    return {};
}

bool FolderContents::Holds(const QString& fileName, const DishType* type, const std::string& key) const
{
    const Outcome<RecipeRecord> record = store_.ReadRecipe(fileName);
    return record && ContentKeyOf(type, record.Value()) == key;
}

Outcome<QString> FolderContents::Find(const std::string& key)
{
    if (!loaded_)
        if (const Outcome<void> done = Load(); !done)
            return Outcome<QString>::Failure(done.Reason());
    const std::size_t hash = HashOf(key);
    // Only the hashes are compared, so the 0 beside the hash has no effect.
    const auto [first, last] =
        std::equal_range(hashes_.begin(), hashes_.end(), std::pair(hash, quint32(0)),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto at = first; at != last; ++at) {
        const RecipeFile file = files_[qsizetype(at->second)];
        if (const QString name = file.FileName(); Holds(name, file.Type, key))
            return name;
    }
    const auto [from, to] = added_.equal_range(hash);
    for (auto at = from; at != to; ++at)
        if (Holds(at->second.first, at->second.second, key))
            return at->second.first;
    // An empty name is a success meaning no file matched, unlike a Failure.
    return QString();
}

void FolderContents::Add(const std::string& key, const QString& fileName, const DishType* type)
{
    added_.emplace(HashOf(key), std::pair(fileName, type));
}

} // namespace larderwick::cli
