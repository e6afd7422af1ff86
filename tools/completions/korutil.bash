# korutil.bash - bash completion for korutil: commands, their options, files, and the
# parameter paths of the catalogue named before them (for get and set).
_korutil() {
  local cur prev
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  local commands="show build get set diff check info export ping guid"
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
    return
  fi
  case "$prev" in
    --codepage)
      mapfile -t COMPREPLY < <(compgen -W "cp1252 latin1 utf8" -- "$cur")
      return ;;
    -o|--output|--from)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return ;;
    -c|--count|--project|--instance)
      return ;;
  esac
  local form="--swap --native --encoded --plain --codepage"
  local options=""
  case "${COMP_WORDS[1]}" in
    show|diff) options="--json $form" ;;
    build) options="-o --output $form" ;;
    get) options="--project --instance $form" ;;
    set) options="--from --clamp --project --instance $form" ;;
    check|info) options="$form" ;;
    export) options="--csv --tsv -o --output $form" ;;
    ping) options="-c --count" ;;
  esac
  if [[ "$cur" == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
    return
  fi
  # The word after the catalogue file of get and set: the file's parameter paths.
  if [[ "${COMP_WORDS[1]}" == get || "${COMP_WORDS[1]}" == set ]] && [ "$COMP_CWORD" -ge 3 ] &&
     [ -f "${COMP_WORDS[2]}" ]; then
    local paths
    paths=$("${COMP_WORDS[0]}" export --tsv "${COMP_WORDS[2]}" 2>/dev/null | tail -n +2 | cut -f1)
    if [ -n "$paths" ]; then
      local IFS=$'\n'
      mapfile -t COMPREPLY < <(compgen -W "$paths" -- "$cur")
      [ "${COMP_WORDS[1]}" = set ] && [ ${#COMPREPLY[@]} -eq 1 ] && COMPREPLY=("${COMPREPLY[0]}=")
      compopt -o nospace 2>/dev/null
      return
    fi
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -o filenames -F _korutil korutil
