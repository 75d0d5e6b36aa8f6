#pragma once

#include "DishTypes.h"
#include "Outcome.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <initializer_list>
#include <string_view>

namespace larderwick::cli {

// One option a subcommand takes: "--type T" (or "--type=T") when it takes a
// value, "--force" when not. A short name ("-t T" or "-tT") stands for the
// long one, under which it is kept.
struct OptionSpec {
    std::string_view Name;
    bool TakesValue;
    std::string_view Short = {};
};

// A subcommand's arguments, split into options and the rest, which keep
// their bytes (file names need not be UTF-8). "--" ends the options.
class Arguments {
public:
    static Outcome<Arguments> Parse(int argc, const char* const argv[],
                                    std::initializer_list<OptionSpec> specs);

    bool Has(std::string_view name) const
    {
        return options_.contains(QByteArray(name.data(), qsizetype(name.size())));
    }
    QByteArray Value(std::string_view name) const
    {
        return options_.value(QByteArray(name.data(), qsizetype(name.size())));
    }
    const QList<QByteArray>& Rest() const { return rest_; }

private:
    QMap<QByteArray, QByteArray> options_;
    QList<QByteArray> rest_;
};

// The dish type of --type, or null when none was given; the reason when the
// value names none of the eight.
Outcome<const DishType*> TypeOption(const Arguments& arguments);

// Arguments are taken as UTF-8; a byte that is not UTF-8 stands as the store
// spells it in a file name (U+DC80 plus the byte), so a name given in any
// bytes names that file.
QString ArgumentText(const QByteArray& argument);

} // namespace larderwick::cli
