#!/usr/bin/env bash
# packaging/completion_test.sh KYX COMPLETION
#
# The bash completion of kyx as bash runs it: each case is the words typed
# so far (the last one being completed) and words the completion must offer
# (or "-" for none), checked against what kyx's own help lists.
set -uo pipefail
kyx="$1"
# shellcheck disable=SC1090
source "$2" || { echo "completion_test: cannot source $2" >&2; exit 1; }
fail() { echo "completion_test: $*" >&2; failed=1; }
failed=0

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/site-folder" && touch "$work/site-file"
cd "$work" || exit 1

# offers WORDS... :: EXPECTED...: completes the last of WORDS.
offers() {
  local words=() expected=()
  while [ "$1" != "::" ]; do words+=("$1"); shift; done
  shift
  expected=("$@")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  _kyx
  local got=" ${COMPREPLY[*]} "
  for e in "${expected[@]}"; do
    if [ "$e" = "-" ]; then
      [ ${#COMPREPLY[@]} -eq 0 ] || fail "'${words[*]}' offers '${COMPREPLY[*]}', expected none"
    elif [[ "$got" != *" $e "* ]]; then
      fail "'${words[*]}' offers '${COMPREPLY[*]}', not '$e'"
    fi
  done
}

# Every command of kyx --help, every option of kyx export --help.
commands=($("$kyx" --help | sed -n 's/^  kyx \([a-z]*\) .*/\1/p'))
options=($("$kyx" export --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'))
[ ${#commands[@]} -gt 3 ] && [ ${#options[@]} -gt 10 ] || fail "kyx's help lists too little"
offers kyx "" :: "${commands[@]}" --version
offers kyx ex :: export
offers kyx export --o :: --out --outline --open
offers kyx export db.kyx :: -
offers kyx export db.kyx --all "" :: -
offers kyx export "--" :: "${options[@]}"
offers kyx export --out site :: site-folder
offers kyx export --style site :: site-file site-folder
offers kyx export --dialog "" :: ok cancel
offers kyx export --item "" :: -
offers kyx settings "" :: list get set set-string unset
offers kyx settings s :: set set-string
offers kyx tree "" :: -
[ "$failed" -eq 0 ] && echo "completion_test: ${#commands[@]} commands, ${#options[@]} export options"
exit "$failed"
