#!/usr/bin/env bash
# packaging/manual_test.sh KYX PAGE
#
# The manual page as man shows it: no warnings from the formatter, every
# command of "kyx --help" and every option of "kyx export --help" with its
# value and the start of its help, a section with examples per command,
# every setting with its default, and the version of "kyx --version".
set -uo pipefail
kyx="$1"
page="$2"
fail() { echo "manual_test: $*" >&2; exit 1; }

shown="$(MANWIDTH=200 man --warnings -l "$page" 2>"$page.warnings" | col -b)" ||
  fail "man -l $page failed"
[ ! -s "$page.warnings" ] || fail "man warns: $(cat "$page.warnings")"
flat="$(echo "$shown" | tr -s ' \t\n' '   ')"

version="$("$kyx" --version | sed 's/.* //')"
grep -q "Webloom $version" <<<"$shown" || fail "the page does not name version $version"

commands="$("$kyx" --help | sed -n 's/^  kyx \([a-z]*\) .*/\1/p')"
[ -n "$commands" ] || fail "kyx --help lists no commands"
for command in $commands; do
  grep -q "kyx $command" <<<"$shown" || fail "the page lacks the command $command"
done

count=0
while read -r option value; do
  count=$((count + 1))
  grep -qE "^ +$option( $value)?\$|^ +$option( $value)? " <<<"$shown" ||
    fail "the page lacks the option '$option $value'"
done < <("$kyx" export --help | sed -n 's/^  \(--[a-z-]*\)\( [^ ]*\)\{0,1\}$/\1\2/p')
[ "$count" -gt 10 ] || fail "kyx export --help lists only $count options"

# The help of each option, as --help words it (its first words).
while read -r words; do
  grep -qF "$words" <<<"$flat" || fail "the page lacks the help text '$words'"
done < <("$kyx" export --help | sed -n 's/^      \(\([^ ]* \)\{0,3\}[^ ]*\).*/\1/p')
# Every setting of "kyx settings list" (a fresh store: all of them with
# their defaults), with its default.
settings=0
while read -r name default; do
  settings=$((settings + 1))
  grep -qF "$name" <<<"$shown" || fail "the page lacks the setting $name"
  grep -qF "default $default:" <<<"$flat" || fail "the page lacks the default $default of $name"
done < <(XDG_CONFIG_HOME="$(mktemp -d)" "$kyx" settings list |
         sed -n 's/^\([A-Za-z_]*\) not set (default \(.*\))$/\1 \2/p')
[ "$settings" -gt 5 ] || fail "kyx settings list shows only $settings settings"
# Each command's section, with an example.
for command in $commands; do
  section="$(sed -n "/^KYX ${command^^}\$/,/^[A-Z]/p" <<<"$shown")"
  grep -q "Examples" <<<"$section" || fail "the page has no examples of kyx $command"
done
echo "manual_test: the page shows $(wc -w <<<"$commands") commands and $count export options"
