#!/usr/bin/env bash
# Fetches and unpacks a Debian source package into a folder of the build tree,
# through an apt configuration of its own there: the machine's Debian entries
# (same mirrors, same suites) as deb-src lines. apt checks the suites' signed
# Release files and the .dsc's hashes; dpkg-source unpacks the package with
# Debian's patches (security fixes included) applied. The machine's own apt
# set-up is only read, never changed.
#
# Usage: fetch-debian-source.sh WORK_DIR SOURCE_PACKAGE UNPACKED_LINK
#   leaves the unpacked tree reachable as UNPACKED_LINK (a symlink).
set -euo pipefail

work=$1 package=$2 link=$3
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d" "$work/src"

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
signed_by=""
[ -f "$keyring" ] && signed_by="[signed-by=$keyring] "

# The machine's Debian suites, whatever format its sources are written in.
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
        'Identifier: Packages' 'Origin: Debian' | sort -u |
    while read -r uri suite component; do
        echo "deb-src ${signed_by}${uri} ${suite} ${component}"
    done > "$apt_dir/sources.list.new"

if [ ! -s "$apt_dir/sources.list.new" ]; then
    echo "fetch-debian-source: this machine's apt knows no Debian suite (run apt-get update first)" >&2
    exit 1
fi
mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"

apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::State::Status=/var/lib/dpkg/status"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::Cache::Archives=$apt_dir/archives"
    -o "Debug::NoLocking=true"
    -o "APT::Get::List-Cleanup=false"
    -q
)
# As root apt would hand the download to its unprivileged user, who cannot
# write into a build folder that root owns.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")
mkdir -p "$apt_dir/cache"

apt-get "${apt_options[@]}" update >"$apt_dir/update.log" 2>&1 || {
    cat "$apt_dir/update.log" >&2
    exit 1
}

# The newest version first; a mirror that lacks its files (a security upload
# not yet mirrored everywhere) falls back to the next one, saying so.
versions=$(apt-cache "${apt_options[@]}" showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -V -r -u)
[ -n "$versions" ] || { echo "fetch-debian-source: no source package $package in $(cat "$apt_dir/sources.list")" >&2; exit 1; }

fetched=""
for version in $versions; do
    rm -rf "$work/src" && mkdir -p "$work/src"
    if (cd "$work/src" && apt-get "${apt_options[@]}" source "$package=$version" >"$work/source.log" 2>&1); then
        fetched=$version
        break
    fi
    echo "fetch-debian-source: $package $version could not be fetched; trying an older version" >&2
done
[ -n "$fetched" ] || { cat "$work/source.log" >&2; exit 1; }
grep -E "applying|extracting" "$work/source.log" || true

unpacked=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -n "$unpacked" ] || { echo "fetch-debian-source: apt-get source $package unpacked nothing" >&2; exit 1; }
# The build system may have made the link's place as an empty folder already.
[ -d "$link" ] && [ ! -L "$link" ] && rmdir "$link"
ln -sfn "$unpacked" "$link"
echo "fetch-debian-source: $package $fetched unpacked in $unpacked"
