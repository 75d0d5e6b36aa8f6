#!/bin/bash
# The layering seen in the sources: every quoted include of a folder's files
# names a header of that folder or of a layer it may use. store and toolkit
# know nothing of each other, formats know the store alone, cli knows
# formats, the store and the toolkit (its printing), app knows no window,
# and windows never reach the entry point.
#   check-includes.sh SOURCE_DIR
set -u
root=$1
status=0

# folder, then the folders whose headers it may include. A folder not yet
# in the tree checks nothing.
check() {
    local folder=$1
    shift
    local allowed=("$folder" "$@")
    local file line header found
    [[ -d $root/$folder ]] || return 0
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            header=${line#*\"}
            header=${header%%\"*}
            found=no
            for dir in "${allowed[@]}"; do
                # "toolkit/Form.h" or a header of the folder itself.
                if [[ -f $root/$dir/$header || -f $root/$dir/${header#"$dir"/} && $header == "$dir"/* ]]; then
                    found=yes
                    break
                fi
            done
            # A header beside the file (moc output included) is the file's own.
            if [[ $found == no && ( -f $(dirname "$file")/$header || $header == *.moc ) ]]; then
                found=yes
            fi
            if [[ $found == no ]]; then
                echo "${file#"$root"/}: includes \"$header\", outside ${allowed[*]}" >&2
                status=1
            fi
        done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
    done < <(find "$root/$folder" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
}

check store
check formats store
check toolkit
check app store toolkit
check cli formats store toolkit
check windows app store toolkit formats resources

# The store headers by name as well: the toolkit may hold none of them,
# whatever path spells them.
if grep -rnE '#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?(RecipeStore|RecipeFormat|Outcome|DishTypes|Windows1252|Trash)\.h[">]' \
        "$root/toolkit"; then
    echo "the toolkit includes a header of the store" >&2
    status=1
fi
# The windows are wired together by the entry point alone.
if grep -rnE '#[[:space:]]*include[[:space:]]*"(WindowRegistry|WindowLook|RecipeListing|RecipeSaving|MenuWindow|AddWindow|EditWindow|SelectWindow|DeleteWindow|Notice|FailureNotice)\.h"' \
        "$root/app"; then
    echo "app includes a header of the windows" >&2
    status=1
fi
# Within a folder too the includes run one way: no unit (a header and its
# source) reaches itself again through the units it includes.
if ! python3 - "$root" <<'CYCLES'
import os, re, sys
root = sys.argv[1]
graph = {}
for folder in ("store", "formats", "toolkit", "app", "cli", "windows", "resources"):
    base = os.path.join(root, folder)
    if not os.path.isdir(base):
        continue
    units = {os.path.splitext(name)[0] for name in os.listdir(base) if name.endswith((".h", ".cpp"))}
    for name in os.listdir(base):
        unit, extension = os.path.splitext(name)
        if extension not in (".h", ".cpp"):
            continue
        with open(os.path.join(base, name), errors="replace") as source:
            for header in re.findall(r'^\s*#\s*include\s*"([^"]+)"', source.read(), re.M):
                included = os.path.splitext(header.split("/")[-1])[0]
                if included in units and included != unit:
                    graph.setdefault(f"{folder}/{unit}", set()).add(f"{folder}/{included}")
done, going = set(), []
def visit(unit):
    if unit in going:
        print("an include cycle: " + " -> ".join(going[going.index(unit):] + [unit]), file=sys.stderr)
        sys.exit(1)
    if unit in done:
        return
    going.append(unit)
    for included in sorted(graph.get(unit, ())):
        visit(included)
    going.pop()
    done.add(unit)
for unit in sorted(graph):
    visit(unit)
CYCLES
then
    status=1
fi
[[ $status == 0 ]] && echo "layering holds"
exit $status
