#!/usr/bin/env bash
# Checks the include graph of the sources against the layers
#   dsp -> processor -> editor -> plugin
# (a file may include its own layer and those below it, never one above), that
# the editor reaches the processor only through its door (the headers in
# editorDoor below), and that no files include each other in a loop, counting
# a header and its .cpp as one unit. Quoted includes are resolved as the build resolves them: beside
# the including file first, then by name anywhere in the tree.
# Usage: scripts/check-layers.sh   (exit status 1 and the faults on stderr)
set -euo pipefail
cd "$(dirname "$0")/.."

# Sets $layer for a path: 1 dsp, 2 processor, 3 editor, 4 plugin, and 0 for
# tools, tests and bench, which stand above every layer.
setLayer() {
    case "$1" in
        dsp/*) layer=1 ;;
        processor/*) layer=2 ;;
        editor/*) layer=3 ;;
        plugin/*) layer=4 ;;
        *) layer=0 ;;
    esac
}

# What the editor may include of processor/: what it may read, write and ask
# of the processor, and what the processor asks of an open editor.
editorDoor=" processor/EditorConnection.h processor/RestoredEditorSize.h "

mapfile -t files < <(find dsp processor editor plugin resources tools tests bench \
                         -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

# Each file name once, to resolve includes written without a folder.
declare -A byName=() isFile=()
for f in "${files[@]}"; do
    isFile[$f]=1
    name=${f##*/}
    if [ -n "${byName[$name]:-}" ]; then byName[$name]=ambiguous; else byName[$name]=$f; fi
done

faults=0
edges=()
while IFS= read -r line; do
    f=${line%%:*}
    included=${line#*\"}
    included=${included%%\"*}
    target=${f%/*}/$included
    if [ -z "${isFile[$target]:-}" ]; then
        target=${byName[${included##*/}]:-}
        [ -z "$target" ] && continue   # generated (BinaryData.h) or outside the tree
        if [ "$target" = ambiguous ]; then
            echo "$f: \"$included\" names more than one file of the tree" >&2
            faults=1
            continue
        fi
    fi
    from=${f%.*}
    to=${target%.*}
    [ "$to" = "$from" ] && continue
    setLayer "$f"; fromLayer=$layer
    setLayer "$target"; toLayer=$layer
    if [ "$fromLayer" -ne 0 ] && [ "$toLayer" -gt "$fromLayer" ]; then
        echo "$f includes $target, a layer above its own" >&2
        faults=1
    fi
    if [ "$fromLayer" -eq 3 ] && [ "$toLayer" -eq 2 ] && [[ "$editorDoor" != *" $target "* ]]; then
        echo "$f includes $target: the editor reaches the processor only through$editorDoor" >&2
        faults=1
    fi
    edges+=("$from $to")
done < <(grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}")

# tsort names every loop it finds on stderr and then fails.
if ! printf '%s\n' "${edges[@]}" | tsort > /dev/null 2> /tmp/check-layers.$$; then
    echo "files that include each other in a loop:" >&2
    sed -n 's/^tsort: //p' /tmp/check-layers.$$ | grep -v 'input contains a loop' | sed 's/^/  /' >&2
    faults=1
fi
rm -f /tmp/check-layers.$$

[ "$faults" -eq 0 ] && echo "include layers: ok (${#files[@]} files)"
exit "$faults"
