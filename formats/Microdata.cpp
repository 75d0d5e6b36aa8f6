#include "Microdata.h"

#include "Schema.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace larderwick::formats::html {

namespace {

// The work past the one walk through the page, in node visits and
// properties found: the text of each property (again for a property inside
// another) and the elements an itemref names, once for every item that
// names them. A real page needs a few times its elements; a page of items
// that each name the whole page would need their square.
constexpr qint64 MaxSteps = qint64(1) << 18;

// Items inside items, as deep as JSON-LD's references are followed.
constexpr int MaxItemDepth = 64;

enum class Kind { Microdata, Rdfa };

// An item's property: its name, its element, and the item it is when the
// element starts one (else its value is the element's).
struct Property {
    qint64 Order = 0;
    QString Name;
    const GumboNode* Element = nullptr;
    qsizetype Item = -1;
};

struct Item {
    Kind Of = Kind::Microdata;
    QStringList Types;
    QStringList Refs; // itemref's ids
    QList<Property> Properties;
    bool Recipe = false;
    bool InsideRecipe = false; // the value of a property of a recipe, or further down
};

const char* AttributeOf(const GumboElement& element, const char* name)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

QString AttributeText(const GumboElement& element, const char* name)
{
    const char* value = AttributeOf(element, name);
    return value ? QString::fromUtf8(value) : QString();
}

QStringList Tokens(const char* value)
{
    return value ? QString::fromUtf8(value).simplified().split(u' ', Qt::SkipEmptyParts) : QStringList();
}

bool IsSchemaAddress(QStringView name)
{
    for (const QLatin1StringView prefix : {"http://schema.org/"_L1, "https://schema.org/"_L1,
                                           "http://www.schema.org/"_L1, "https://www.schema.org/"_L1})
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

// "http://schema.org/recipeIngredient" as "recipeIngredient"; a term of
// another vocabulary as nothing.
QString SchemaTerm(QStringView name)
{
    if (name.startsWith("schema:"_L1))
        return name.sliced(7).toString();
    if (!name.contains(u':'))
        return name.toString();
    if (IsSchemaAddress(name))
        return name.sliced(name.indexOf(u'/', 8) + 1).toString();
    return {};
}

bool Skipped(const GumboElement& element)
{
    return element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE;
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The items of one page and what reading them has cost.
class Reader {
public:
    explicit Reader(qsizetype pageBytes) : textBudget_(std::max<qsizetype>(4 * pageBytes, 1 << 16)) {}

    void Walk(const GumboNode* root)
    {
        struct Entry {
            const GumboNode* Node;
            qsizetype Microdata;
            qsizetype Rdfa;
            int Vocabulary; // in vocabularies_, or -1
        };
        std::vector<Entry> stack{{root, -1, -1, -1}};
        while (!stack.empty() && unread_.isEmpty()) {
            const Entry entry = stack.back();
            stack.pop_back();
            // A template's content is no part of the page until a script uses it.
            if (entry.Node->type != GUMBO_NODE_ELEMENT)
                continue;
            const GumboElement& element = entry.Node->v.element;
            if (Skipped(element))
                continue;
            qsizetype microdata = entry.Microdata;
            qsizetype rdfa = entry.Rdfa;
            int vocabulary = entry.Vocabulary;
            if (element.attributes.length > 0) {
                microdata = Microdata(entry.Node, microdata);
                if (const char* vocab = AttributeOf(element, "vocab")) {
                    vocabularies_.push_back(QString::fromUtf8(vocab).trimmed());
                    vocabulary = int(vocabularies_.size()) - 1;
                }
                rdfa = Rdfa(entry.Node, rdfa, vocabulary);
            }
            for (unsigned int i = element.children.length; i > 0; --i)
                stack.push_back({static_cast<const GumboNode*>(element.children.data[i - 1]), microdata, rdfa,
                                 vocabulary});
        }
        for (qsizetype i = 0; i < qsizetype(items_.size()) && unread_.isEmpty(); ++i)
            if (!items_[size_t(i)].Refs.isEmpty())
                FollowRefs(i);
    }

    // The recipes of one kind that are no part of another recipe, in page order.
    QJsonArray Recipes(Kind kind)
    {
        QJsonArray recipes;
        onPath_.assign(items_.size(), false);
        for (qsizetype i = 0; i < qsizetype(items_.size()) && unread_.isEmpty(); ++i) {
            const Item& item = items_[size_t(i)];
            if (item.Of == kind && item.Recipe && !item.InsideRecipe) {
                const QJsonObject recipe = Json(i, 0);
                if (unread_.isEmpty())
                    recipes.append(recipe);
            }
        }
        return recipes;
    }

    const QString& Unread() const { return unread_; }

private:
    qsizetype NewItem(Kind kind, const GumboNode* node, QStringList types, qsizetype parent)
    {
        Item item;
        item.Of = kind;
        item.Recipe = std::any_of(types.begin(), types.end(),
                                  [](const QString& type) { return IsSchemaType(type, "Recipe"_L1); });
        item.Types = std::move(types);
        if (parent >= 0) {
            const Item& owner = items_[size_t(parent)];
            item.InsideRecipe = owner.Recipe || owner.InsideRecipe;
        }
        items_.push_back(std::move(item));
        const qsizetype index = qsizetype(items_.size()) - 1;
        if (kind == Kind::Microdata)
            itemOf_.insert(node, index);
        return index;
    }

    void AddProperties(qsizetype owner, const QStringList& names, const GumboNode* node, qsizetype item,
                       qint64 order)
    {
        for (const QString& name : names)
            if (!name.isEmpty() && Spend(1))
                items_[size_t(owner)].Properties.append({order, name, node, item});
    }

    // itemscope starts an item, with the types itemtype lists; itemprop makes
    // the element a property of the item it is in. Gives the item of the
    // element's children.
    qsizetype Microdata(const GumboNode* node, qsizetype owner)
    {
        const GumboElement& element = node->v.element;
        if (const char* id = AttributeOf(element, "id"); id && *id) {
            const QString name = QString::fromUtf8(id);
            if (!ids_.contains(name))
                ids_.insert(name, node);
        }
        const char* itemprop = AttributeOf(element, "itemprop");
        const bool scope = AttributeOf(element, "itemscope") != nullptr;
        qsizetype item = -1;
        if (scope) {
            item = NewItem(Kind::Microdata, node, Tokens(AttributeOf(element, "itemtype")),
                           itemprop ? owner : -1);
            items_[size_t(item)].Refs = Tokens(AttributeOf(element, "itemref"));
        }
        if (itemprop) {
            const Named named{++order_, Names(itemprop, -1, Kind::Microdata)};
            if (owner >= 0)
                AddProperties(owner, named.Names, node, item, named.Order);
            namedOf_.insert(node, named);
        }
        return scope ? item : owner;
    }

    // typeof starts an item (of vocab's terms); property makes the element a
    // property of the item it is in.
    qsizetype Rdfa(const GumboNode* node, qsizetype owner, int vocabulary)
    {
        const GumboElement& element = node->v.element;
        const char* property = AttributeOf(element, "property");
        const char* typeOf = AttributeOf(element, "typeof");
        qsizetype item = -1;
        if (typeOf) {
            QStringList types;
            for (const QString& type : Tokens(typeOf))
                types.append(type.contains(u':') || vocabulary < 0 || IsSchemaAddress(Vocabulary(vocabulary))
                                 ? type
                                 : Vocabulary(vocabulary) + type);
            item = NewItem(Kind::Rdfa, node, std::move(types), property ? owner : -1);
        }
        if (property && owner >= 0)
            AddProperties(owner, Names(property, vocabulary, Kind::Rdfa), node, item, ++order_);
        return typeOf ? item : owner;
    }

    const QString& Vocabulary(int index) const { return vocabularies_[size_t(index)]; }

    // The names of an itemprop or property that the mapping can know:
    // schema.org's. A plain name of RDFa in another vocabulary is none.
    QStringList Names(const char* value, int vocabulary, Kind kind) const
    {
        const bool foreignVocabulary =
            kind == Kind::Rdfa && vocabulary >= 0 && !IsSchemaAddress(Vocabulary(vocabulary));
        QStringList names;
        for (const QString& token : Tokens(value))
            if (!(foreignVocabulary && !token.contains(u':')))
                names.append(SchemaTerm(token));
        return names;
    }

    // The properties of the elements an item's itemref names, as if they
    // were inside it: each named element and what it holds, down to the
    // items in it.
    void FollowRefs(qsizetype index)
    {
        QSet<const GumboNode*> seen;
        for (const Property& property : items_[size_t(index)].Properties)
            seen.insert(property.Element);
        const QStringList refs = items_[size_t(index)].Refs;
        for (const QString& id : refs) {
            const GumboNode* target = ids_.value(id);
            if (!target)
                continue;
            std::vector<const GumboNode*> pending{target};
            while (!pending.empty()) {
                const GumboNode* node = pending.back();
                pending.pop_back();
                if (!Spend(1))
                    return;
                if (node->type != GUMBO_NODE_ELEMENT || seen.contains(node))
                    continue;
                seen.insert(node);
                const GumboElement& element = node->v.element;
                if (Skipped(element))
                    continue;
                const bool scope = AttributeOf(element, "itemscope") != nullptr;
                if (const auto named = namedOf_.constFind(node); named != namedOf_.constEnd())
                    AddProperties(index, named->Names, node, scope ? itemOf_.value(node, -1) : -1,
                                  named->Order);
                if (scope)
                    continue;
                for (unsigned int i = element.children.length; i > 0; --i)
                    pending.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
            }
        }
        QList<Property>& properties = items_[size_t(index)].Properties;
        std::stable_sort(properties.begin(), properties.end(),
                         [](const Property& a, const Property& b) { return a.Order < b.Order; });
    }

    // The item as JSON-LD gives one: "@type" and each property's values, a
    // list when there are several. An item inside itself is left out there.
    QJsonObject Json(qsizetype index, int depth)
    {
        QJsonObject object;
        if (!Spend(1))
            return object;
        onPath_[size_t(index)] = true;
        const Item& item = items_[size_t(index)];
        if (item.Types.size() == 1)
            object.insert(u"@type"_s, item.Types.first());
        else if (!item.Types.isEmpty())
            object.insert(u"@type"_s, QJsonArray::fromStringList(item.Types));
        QHash<QString, QJsonArray> values;
        QStringList names;
        for (const Property& property : item.Properties) {
            QJsonValue value;
            if (property.Item >= 0) {
                if (depth >= MaxItemDepth || onPath_[size_t(property.Item)])
                    continue;
                value = Json(property.Item, depth + 1);
            } else {
                value = Value(item.Of, property.Element->v.element, property.Element);
            }
            if (!unread_.isEmpty())
                break;
            if (!values.contains(property.Name))
                names.append(property.Name);
            values[property.Name].append(value);
        }
        for (const QString& name : names) {
            const QJsonArray& list = values[name];
            object.insert(name, list.size() == 1 ? list.first() : QJsonValue(list));
        }
        onPath_[size_t(index)] = false;
        return object;
    }

    // A property's value as microdata gives it, by the element: an address,
    // a machine-readable value, else the text shown. RDFa takes content,
    // then datetime, then an address, then the text.
    QString Value(Kind kind, const GumboElement& element, const GumboNode* node)
    {
        if (kind == Kind::Rdfa) {
            for (const char* name : {"content", "datetime", "resource", "href", "src"})
                if (AttributeOf(element, name))
                    return Spent(AttributeText(element, name));
            return Shown(node);
        }
        switch (element.tag) {
        case GUMBO_TAG_META:
            return Spent(AttributeText(element, "content"));
        case GUMBO_TAG_AUDIO:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
        case GUMBO_TAG_VIDEO:
            return Spent(AttributeText(element, "src"));
        case GUMBO_TAG_A:
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_LINK:
            return Spent(AttributeText(element, "href"));
        case GUMBO_TAG_OBJECT:
            return Spent(AttributeText(element, "data"));
        case GUMBO_TAG_DATA:
        case GUMBO_TAG_METER:
            return Spent(AttributeText(element, "value"));
        case GUMBO_TAG_TIME:
            if (AttributeOf(element, "datetime"))
                return Spent(AttributeText(element, "datetime"));
            return Shown(node);
        default:
            return Shown(node);
        }
    }

    // The text a browser shows for the element: blanks run together as one
    // space, block elements and <br> as line breaks.
    QString Shown(const GumboNode* root)
    {
        struct Entry {
            const GumboNode* Node;
            bool ClosesBlock;
        };
        QString text;
        std::vector<Entry> stack{{root, false}};
        while (!stack.empty()) {
            const Entry entry = stack.back();
            stack.pop_back();
            if (!Spend(1))
                return {};
            if (entry.ClosesBlock) {
                text.append(u'\n');
                continue;
            }
            const GumboNode* node = entry.Node;
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA
                || node->type == GUMBO_NODE_WHITESPACE) {
                for (const QChar c : QString::fromUtf8(node->v.text.text)) {
                    if (!IsBlank(c))
                        text.append(c);
                    else if (!text.isEmpty() && text.back() != u' ' && text.back() != u'\n')
                        text.append(u' ');
                }
            } else if (node->type == GUMBO_NODE_ELEMENT && !Skipped(node->v.element)) {
                const GumboElement& element = node->v.element;
                if (element.tag == GUMBO_TAG_BR) {
                    text.append(u'\n');
                    continue;
                }
                if (IsBlock(element.tag)) {
                    text.append(u'\n');
                    stack.push_back({nullptr, true});
                }
                for (unsigned int i = element.children.length; i > 0; --i)
                    stack.push_back({static_cast<const GumboNode*>(element.children.data[i - 1]), false});
            }
        }
        return Spent(std::move(text));
    }

    bool Spend(qint64 steps)
    {
        steps_ += steps;
        if (steps_ > MaxSteps && unread_.isEmpty())
            unread_ = u"its microdata or RDFa names its own parts so often that reading them would visit "
                      "more than %L1 elements and properties"_s.arg(MaxSteps);
        return unread_.isEmpty();
    }

    QString Spent(QString text)
    {
        textSpent_ += text.size();
        if (textSpent_ > textBudget_ && unread_.isEmpty())
            unread_ = u"its microdata or RDFa names its own parts so often that their text would come to "
                      "more than %L1 characters, far more than its own size"_s.arg(textBudget_);
        return unread_.isEmpty() ? text : QString();
    }

    std::vector<Item> items_;
    QHash<const GumboNode*, qsizetype> itemOf_; // of each itemscope
    // Each itemprop's place in page order and its names.
    struct Named {
        qint64 Order = 0;
        QStringList Names;
    };
    QHash<const GumboNode*, Named> namedOf_;
    QHash<QString, const GumboNode*> ids_; // the first element of each id
    std::vector<QString> vocabularies_;
    std::vector<bool> onPath_;
    qint64 order_ = 0;
    qint64 steps_ = 0;
    const qsizetype textBudget_;
    qsizetype textSpent_ = 0;
    QString unread_;
};

} // namespace

bool IsBlock(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_HR:
        return true;
    default:
        return false;
    }
}

MarkupData ReadMarkupData(const GumboNode* root, qsizetype pageBytes)
{
    Reader reader(pageBytes);
    reader.Walk(root);
    MarkupData data;
    data.Microdata = reader.Recipes(Kind::Microdata);
    data.Rdfa = reader.Recipes(Kind::Rdfa);
    data.Unread = reader.Unread();
    return data;
}

} // namespace larderwick::formats::html
