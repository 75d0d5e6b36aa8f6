/*
 * Turns a command line into options with their values and a list of plain arguments, reads the
 * dish type option, and makes text of raw argument bytes. Parsing works on the bytes as given and
 * stops at the first error, returned as a failed Outcome whose message passes the user's words
 * through ArgumentText. Options are stored under their long name whichever spelling was used, so
 * later lookups such as the one for --type need only that name.
 */
#include "Arguments.h"

#include "Formats.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace larderwick::cli {

Outcome<Arguments> Arguments::Parse(int argc, const char* const argv[],
                                    std::initializer_list<OptionSpec> specs)
{
    Arguments parsed;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // A lone "-" counts as a plain argument, so whatever passes here has at least two bytes,
        // which first(2) below relies on.
        if (optionsEnded || !argument.startsWith('-') || argument == "-") {
            parsed.rest_.append(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const auto view = [](std::string_view text) {
            return QByteArrayView(text.data(), qsizetype(text.size()));
        };
        const OptionSpec* spec = nullptr;
        QByteArray name;
        // Where the value joined to the option starts, or -1.
        qsizetype joined = -1;
        if (!argument.startsWith("--")) {
            name = argument.first(2);
            for (const OptionSpec& candidate : specs)
                if (!candidate.Short.empty() && name == view(candidate.Short))
                    spec = &candidate;
            // A short option's value may follow it directly: "-tx" gives "x", while "-t=x" gives
            // "=x". Flags can't be bundled, so extra bytes after one are refused.
            if (spec && argument.size() > 2) {
                if (!spec->TakesValue)
                    return Outcome<Arguments>::Failure(
                        u"unknown option \"%1\""_s.arg(ArgumentText(argument)));
                joined = 2;
            }
        } else {
            const qsizetype equals = argument.indexOf('=');
            name = equals < 0 ? argument : argument.first(equals);
            for (const OptionSpec& candidate : specs)
                if (name == view(candidate.Name))
                    spec = &candidate;
            // The first '=' splits, so "--type=a=b" gives "a=b". "--type=" gives an empty value
            // and does not take the next argument.
            joined = equals < 0 ? -1 : equals + 1;
        }
        if (!spec)
            return Outcome<Arguments>::Failure(u"unknown option \"%1\""_s.arg(ArgumentText(name)));
        const QByteArray key(spec->Name.data(), qsizetype(spec->Name.size()));
        if (!spec->TakesValue) {
            if (joined >= 0)
                return Outcome<Arguments>::Failure(u"%1 takes no value"_s.arg(ArgumentText(name)));
            parsed.options_.insert(key, QByteArray());
            continue;
        }
        QByteArray value;
        if (joined >= 0) {
            value = argument.sliced(joined);
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, even "--" or another option.
            value = argv[++i];
        } else {
            return Outcome<Arguments>::Failure(u"%1 needs a value"_s.arg(ArgumentText(name)));
        }
        // Only options with values are refused when repeated; a repeated flag is harmless.
        if (parsed.options_.contains(key))
            return Outcome<Arguments>::Failure(u"%1 is given twice"_s.arg(ArgumentText(key)));
        parsed.options_.insert(key, value);
    }
    return parsed;
}

// Success with a null pointer means that no type was given; an unknown type is a failure that
// lists the valid ones.
Outcome<const DishType*> TypeOption(const Arguments& arguments)
{
    if (!arguments.Has("--type"))
        return static_cast<const DishType*>(nullptr);
    const QString given = ArgumentText(arguments.Value("--type"));
    if (const DishType* type = formats::FindDishType(given))
        return type;
    QStringList names;
    for (const DishType& type : DishTypeTable)
        names.append(u"%1 (%2)"_s.arg(type.DisplayName, type.Extension));
    return Outcome<const DishType*>::Failure(
        u"\"%1\" is not a dish type; give one of %2"_s.arg(given, names.join(u", "_s)));
}

// Bytes that are not valid UTF-8 become lone low surrogates, which valid UTF-8 can't produce, so
// they stay distinguishable: "a", 0xFF, "b" gives "a", U+DCFF, "b".
QString ArgumentText(const QByteArray& argument)
{
    QString text;
    text.reserve(argument.size());
    qsizetype i = 0;
    while (i < argument.size()) {
        // The longest run that is valid UTF-8 is taken as it is.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        qsizetype end = i;
        while (end < argument.size()) {
            const auto lead = static_cast<unsigned char>(argument[end]);
            // The lead byte only gives the length; the trial decode below rejects bad continuation
            // bytes, overlong forms and surrogates.
            const qsizetype length = lead < 0x80 ? 1
                : lead >= 0xC2 && lead <= 0xDF   ? 2
                : lead >= 0xE0 && lead <= 0xEF   ? 3
                : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                 : 0;
            if (length == 0 || end + length > argument.size())
                break;
            const QByteArrayView sequence(argument.constData() + end, length);
            QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = check.decode(sequence);
            if (check.hasError())
                break;
            end += length;
        }
        text.append(decoder.decode(QByteArrayView(argument.constData() + i, end - i)));
        if (end < argument.size()) {
            // One byte is escaped, then decoding resumes at the next, so a cut-off E2 82 gives
            // U+DCE2 U+DC82.
            text.append(QChar(char16_t(0xDC00 + static_cast<unsigned char>(argument[end]))));
            ++end;
        }
        i = end;
    }
    return text;
}

} // namespace larderwick::cli
