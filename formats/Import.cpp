#include "Foreign.h"
#include "Formats.h"

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

enum class Kind { Json, Html, MealMaster, Unknown };

Kind ByExtension(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return Kind::Unknown;
    const QString extension = fileName.sliced(dot + 1).toString().toLower();
    if (extension == "json"_L1 || extension == "jsonld"_L1)
        return Kind::Json;
    if (extension == "html"_L1 || extension == "htm"_L1 || extension == "xhtml"_L1)
        return Kind::Html;
    if (extension == "mmf"_L1 || extension == "mm"_L1 || extension == "txt"_L1)
        return Kind::MealMaster;
    return Kind::Unknown;
}

Kind ByContent(QByteArrayView bytes)
{
    QByteArrayView start = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    start = start.trimmed();
    if (start.startsWith('{') || start.startsWith('['))
        return Kind::Json;
    const QByteArray head = start.first(std::min<qsizetype>(start.size(), 4096)).toByteArray().toLower();
    for (const char* mark : {"<!doctype html", "<html", "<head", "<script"})
        if (head.contains(mark))
            return Kind::Html;
    const QByteArray lower = bytes.toByteArray().toLower();
    if (lower.contains("mmmmm-----") || lower.contains("meal-master"))
        return Kind::MealMaster;
    return Kind::Unknown;
}

} // namespace

Outcome<QList<Candidate>> Import(QByteArrayView bytes, QStringView fileName, const ImportOptions& options)
{
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Outcome<QList<Candidate>>::Failure(*refused);
    Kind kind = ByExtension(fileName);
    if (kind == Kind::Unknown)
        kind = ByContent(bytes);
    switch (kind) {
    case Kind::Json:
        return ImportJson(bytes, options);
    case Kind::Html:
        return ImportHtml(bytes, options);
    case Kind::MealMaster:
        return ImportMealMaster(bytes, options);
    case Kind::Unknown:
        break;
    }
    const QString subject = fileName.isEmpty() ? u"The file"_s : u'"' + fileName.toString() + u'"';
    return Outcome<QList<Candidate>>::Failure(u"%1 is in no format the import reads: schema.org recipe data "
                                              u"(.json), a saved web page (.html, .htm) "
                                              "or Meal-Master text (.mmf, .txt)."_s.arg(subject));
}

} // namespace larderwick::formats
