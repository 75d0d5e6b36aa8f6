# Completion of larderwick's subcommands, options, dish types, formats and
# recipe files, for fish.

set -l subcommands list show search export import print duplicates help
set -l without_subcommand "not __fish_seen_subcommand_from $subcommands"

complete -c larderwick -f
complete -c larderwick -n $without_subcommand -s h -l help -d 'show the help and exit'
complete -c larderwick -n $without_subcommand -l version -d "show the program's version and exit"
complete -c larderwick -n $without_subcommand -a list -d 'list the recipes: file name and recipe name'
complete -c larderwick -n $without_subcommand -a show -d 'show one recipe as text'
complete -c larderwick -n $without_subcommand -a search -d 'list the recipes that hold every word given'
complete -c larderwick -n $without_subcommand -a export -d 'write the recipes as JSON, Meal-Master, Markdown or PDF'
complete -c larderwick -n $without_subcommand -a import -d 'save recipes from JSON, web pages or Meal-Master files'
complete -c larderwick -n $without_subcommand -a print -d 'print whole recipes on the default printer'
complete -c larderwick -n $without_subcommand -a duplicates -d 'list the recipes that are likely the same as another'
complete -c larderwick -n $without_subcommand -a help -d 'show the help of a subcommand'

complete -c larderwick -n '__fish_seen_subcommand_from help' -a 'list show search export import print duplicates'
complete -c larderwick -n '__fish_seen_subcommand_from list show search export import print duplicates' -s h -l help -d 'show the help and exit'
complete -c larderwick -n '__fish_seen_subcommand_from list search export import' -s t -l type -x -a 'app bre des dri ent eth sid veg' -d 'dish type'
complete -c larderwick -n '__fish_seen_subcommand_from export' -s f -l format -x -a 'json mealmaster markdown pdf' -d format
complete -c larderwick -n '__fish_seen_subcommand_from export' -s o -l output -r -F -d 'write to this file'
complete -c larderwick -n '__fish_seen_subcommand_from export' -l force -d 'replace the file'
complete -c larderwick -n '__fish_seen_subcommand_from import' -l replace -d 'replace a recipe already in the folder'
complete -c larderwick -n '__fish_seen_subcommand_from import' -l allow-duplicates -d 'save a recipe the folder holds already'
complete -c larderwick -n '__fish_seen_subcommand_from import' -F
complete -c larderwick -n '__fish_seen_subcommand_from show print' -a '(string match -rie -- "\.(?:app|bre|des|dri|ent|eth|sid|veg)\$" *)' -d recipe
