#!/usr/bin/env bash
# Regenerates the samples of this folder that programs write: run it by
# hand after changing a source in sources/. Needs the programs (Debian
# packages libreoffice-writer-nogui, pandoc, abiword and enscript); no test
# needs them, the tests read the committed samples.
#
#   office_suite.rtf   the office suite's headless conversion of sources/office_suite.html
#   pandoc.rtf         the document converter's RTF writer, from sources/pandoc.md
#   office_NAME.rtf    the office suite's conversion of sources/office/NAME.html or NAME.fodt
#   abiword_NAME.rtf   the word processor AbiWord's conversion of sources/office/NAME.html
#   enscript_NAME.rtf  the text printer's RTF output of sources/office/NAME.txt
#   pandoc_NAME.rtf    the document converter's RTF of sources/office/NAME.md
#
# richedit_wine.rtf, the rich-edit control's own RTF, comes from
# make_richedit.sh (under wine). The hand-written samples (wordpad.rtf,
# word_processor.rtf, word_processor_boxes.rtf, old_word_processor.rtf,
# text_editor.rtf) are kept as they are. The expected pages (NAME.html) come from the
# converter itself; after checking a change by eye:
#   KYX_UPDATE_GOLDEN=1 build/linux/bin/kyx_rtf_test --gtest_filter='Corpus*'
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Its own profile, so that a user's settings do not change the output.
soffice -env:UserInstallation=file://"$work/profile" --headless \
  --infilter="HTML (StarWriter)" --convert-to "rtf:Rich Text Format" \
  --outdir "$work" "$here/sources/office_suite.html" >/dev/null
mv "$work/office_suite.rtf" "$here/office_suite.rtf"

pandoc --standalone --from markdown --to rtf -o "$here/pandoc.rtf" "$here/sources/pandoc.md"

for src in "$here"/sources/office/*.html; do
  name="$(basename "$src" .html)"
  soffice -env:UserInstallation=file://"$work/profile" --headless \
    --infilter="HTML (StarWriter)" --convert-to "rtf:Rich Text Format" \
    --outdir "$work" "$src" >/dev/null
  mv "$work/$name.rtf" "$here/office_$name.rtf"
done
# Flat documents of the office suite's own format (frames, shapes, notes).
for src in "$here"/sources/office/*.fodt; do
  name="$(basename "$src" .fodt)"
  soffice -env:UserInstallation=file://"$work/profile" --headless \
    --convert-to "rtf:Rich Text Format" --outdir "$work" "$src" >/dev/null
  mv "$work/$name.rtf" "$here/office_$name.rtf"
done
for name in letter minutes nested_lists manual; do
  HOME="$work" abiword --to=rtf --to-name="$here/abiword_$name.rtf" "$here/sources/office/$name.html" 2>/dev/null
done
for name in readme changes; do
  enscript --quiet --no-header --language=rtf -o "$here/enscript_$name.rtf" "$here/sources/office/$name.txt"
done
pandoc --standalone --from markdown --to rtf -o "$here/pandoc_faq.rtf" "$here/sources/office/faq.md"
echo "written: office_suite.rtf pandoc.rtf office_*.rtf abiword_*.rtf enscript_*.rtf pandoc_faq.rtf"
