# What every script needs: where things are, how to speak, how to take turns.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Downloads and the compiler cache. Several checkouts may share one folder.
cache=$(realpath -m "${KELVANE_CACHE:-$root/.cache}")
export KELVANE_CACHE=$cache

say() { printf '== %s\n' "$*" >&2; }

die() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

# locked FILE COMMAND...: runs the command while nobody else holds FILE.
locked() {
    local file=$1
    shift
    mkdir -p "$(dirname "$file")"
    (
        flock 9
        "$@" 9>&-
    ) 9>"$file"
}

# quietly COMMAND...: shows the command's output only when it fails.
quietly() {
    local output
    output=$("$@" 2>&1) || die "$* failed:"$'\n'"$output"
}
