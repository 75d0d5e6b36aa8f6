# Completion of larderwick's subcommands, options, dish types, formats and
# recipe files, for bash.

_larderwick_recipes()
{
    local file
    compopt -o filenames 2>/dev/null
    while IFS= read -r file; do
        case ${file,,} in
        *.app | *.bre | *.des | *.dri | *.ent | *.eth | *.sid | *.veg) COMPREPLY+=("$file") ;;
        esac
    done < <(compgen -f -- "$1")
}

_larderwick()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local subcommands='list show search export import print duplicates'
    local types='app bre des dri ent eth sid veg'
    local formats='json mealmaster markdown pdf'
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$subcommands help -h --help --version" -- "$cur"))
        return
    fi
    case $prev in
    -t | --type)
        COMPREPLY=($(compgen -W "$types" -- "$cur"))
        return
        ;;
    -f | --format)
        COMPREPLY=($(compgen -W "$formats" -- "$cur"))
        return
        ;;
    -o | --output)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    esac
    local options='-h --help'
    case ${COMP_WORDS[1]} in
    help)
        ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W "$subcommands" -- "$cur"))
        return
        ;;
    list | search) options+=' -t --type' ;;
    export) options+=' -t --type -f --format -o --output --force' ;;
    import) options+=' -t --type --replace --allow-duplicates' ;;
    show | print | duplicates) ;;
    *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case ${COMP_WORDS[1]} in
    show | print) _larderwick_recipes "$cur" ;;
    import)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        ;;
    esac
}

complete -F _larderwick larderwick
