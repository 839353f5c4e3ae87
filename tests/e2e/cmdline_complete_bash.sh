# Prints, one per line, the words that a bash completion script offers for a command line typed up to its end.
# Usage: bash --norc cmdline_complete_bash.sh SCRIPT LINE
# SCRIPT is sourced and the function it registered for the line's command is called the way bash's programmable
# completion calls it: COMP_WORDS split at blanks and, as readline does, around "=" (a COMP_WORDBREAKS character).
source "$1" || exit 3
line=$2
words=()
read -ra blanks <<<"$line"
for word in "${blanks[@]}"; do
    while [[ $word == *=* ]]; do
        [[ -n ${word%%=*} ]] && words+=("${word%%=*}")
        words+=("=")
        word=${word#*=}
    done
    [[ -n $word ]] && words+=("$word")
done
[[ $line == *[[:blank:]] || $line == *= ]] && words+=("")
completion=$(complete -p "${words[0]}") || exit 3
function=$(sed -n 's/.*-F \([^ ]*\).*/\1/p' <<<"$completion")
COMP_WORDS=("${words[@]}")
COMP_CWORD=$((${#words[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
COMPREPLY=()
"$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
