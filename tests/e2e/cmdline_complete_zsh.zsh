#!/usr/bin/zsh -f
# Prints, one per line, the words that zsh's completion system offers for a command line typed up to its end.
# Usage: zsh -f cmdline_complete_zsh.zsh SCRIPT LINE
# SCRIPT is a completion script to source after compinit. An interactive zsh runs in a pseudo-terminal, LINE is
# typed into it followed by TAB, and compadd is wrapped so every match that survives zsh's own filtering is printed
# between two marker lines.
emulate -L zsh
zmodload zsh/zpty || exit 3
script=${1:a} line=$2
setup=$(mktemp) || exit 3
trap 'rm -f -- $setup' EXIT
cat > $setup <<'SETUP'
PS1='' PROMPT='' RPROMPT=''
unsetopt zle_bracketed_paste 2>/dev/null
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*' list-grouped false
zstyle ':completion:*' insert-tab false
bindkey '^I' complete-word
bindkey '^M' undefined-key
bindkey '^J' undefined-key
compadd() {
  # Calls that only compute matches into arrays (-O, -A, -D) are internal to the completion functions.
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then
    builtin compadd "$@"
    return
  fi
  local -a __cmdline_hits
  builtin compadd -A __cmdline_hits "$@"
  local __cmdline_hit
  for __cmdline_hit in $__cmdline_hits; do
    print -r -- "CMDLINE-HIT:$__cmdline_hit"
  done
}
_cmdline_mark() { print -r -- 'CMDLINE-MARK' }
compprefuncs=(_cmdline_mark)
comppostfuncs=(_cmdline_mark exit)
print -r -- 'CMDLINE-READY'
SETUP
zpty cmdline zsh -f -i
zpty -w cmdline "source ${(q)setup}; source ${(q)script}"
# Reads are polled against a deadline so that a shell that never answers fails the run instead of hanging it.
deadline=$(( SECONDS + 30 ))
ready=0
while (( SECONDS < deadline )); do
  if zpty -r -t cmdline out 2>/dev/null; then
    [[ $out == *CMDLINE-READY* ]] && { ready=1; break }
  else
    sleep 0.05
  fi
done
(( ready )) || { print -u2 'zsh did not start'; exit 2 }
zpty -w -n cmdline "$line"$'\t'
marks=0
while (( SECONDS < deadline )); do
  if ! zpty -r -t cmdline out 2>/dev/null; then
    sleep 0.05
    continue
  fi
  out=${out//[$'\r\n']/}
  if [[ $out == *CMDLINE-MARK* ]]; then
    (( ++marks == 2 )) && break
    continue
  fi
  if [[ $out == CMDLINE-HIT:* ]]; then
    print -r -- ${out#CMDLINE-HIT:}
  fi
done
zpty -d cmdline
(( marks == 2 )) || { print -u2 'completion did not finish'; exit 2 }
exit 0
