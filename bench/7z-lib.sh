# Shared by the 7z and tar.xz benches: the helper, a scratch folder in memory, and the rounds.
source "$(dirname "${BASH_SOURCE[0]}")/zip-lib.sh"
command -v 7z >/dev/null || { echo "7z (p7zip-full) is missing" >&2; exit 1; }
