#!/usr/bin/env bash
# The scripts in tools/ that change the machine, with stand-ins for the programs they run:
# - make-release removes nothing outside its checkout: run through a symbolic link from a
#   scratch home (whose own build/dist must stay), copied outside a checkout, or beside a
#   CMakeLists.txt of another project, and with build/dist or build a symbolic link out of the
#   checkout. cmake and cpack make empty archives, so nothing is built.
# - install-packages installs nothing when one of its tasks is unknown, and exits 2.
# Usage: tests/tools_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
exec < /dev/null

# Stand-ins: cmake --preset P makes build/P; cpack -G GENERATOR -B DIR makes an empty archive
# in DIR, kelmor-test.deb or kelmor-test.tar.gz.
mkdir fake-bin
cat > fake-bin/cmake <<'FAKE'
#!/bin/sh
if [ "$1" = --preset ]; then mkdir -p "build/$2"; fi
FAKE
cat > fake-bin/cpack <<'FAKE'
#!/bin/sh
case $2 in DEB) suffix=deb ;; TGZ) suffix=tar.gz ;; *) suffix=other ;; esac
mkdir -p "$4" && : > "$4/kelmor-test.$suffix"
FAKE
chmod +x fake-bin/*
# Without rpmbuild, MinGW-w64 and mandoc the RPM and the .zip are skipped: tools, not these
# stand-ins, are missing.
tools=$work/tools-bin
mkdir "$tools"
for tool in bash sh env dirname realpath grep sed mkdir rm find mv ls date git head tr; do
  ln -s "$(command -v "$tool")" "$tools/$tool"
done
path=$work/fake-bin:$tools

checkout() {  # checkout DIR: a Kelmor checkout as make-release sees it
  mkdir -p "$1/tools" "$1/packaging"
  cp "$source_dir/CMakeLists.txt" "$1/"
  cp "$source_dir/tools/make-release" "$1/tools/"
  cp "$source_dir/packaging/changelog" "$1/packaging/"
}
keep() {  # keep DIR: a file that must survive in DIR/build/dist
  mkdir -p "$1/build/dist"
  echo keep > "$1/build/dist/keep"
}
run() {  # run DIR COMMAND...: COMMAND from DIR with the scratch home, under a timeout
  local dir=$1
  shift
  (cd "$dir" && setsid -w timeout 60 env HOME="$work/home" PATH="$path" "$@")
}
fails_with() {  # fails_with MESSAGE DIR COMMAND...: status 1, MESSAGE on standard error
  local message=$1 status=0
  shift
  run "$@" > out.txt 2> err.txt || status=$?
  [[ $status == 1 && $(< err.txt) == "$message" && ! -s out.txt ]] ||
    { echo "for $*: status $status"; cat out.txt err.txt; exit 1; }
}

# Through a link in a scratch home: the home's build/dist stays, the checkout's is made.
checkout repo
keep home
mkdir -p home/bin
ln -s "$work/repo/tools/make-release" home/bin/make-release
run home bin/make-release > out.txt
[[ -f home/build/dist/keep && -f repo/build/dist/kelmor-test.deb && -f repo/build/dist/kelmor-test.tar.gz ]] ||
  { echo "through a link: wrong folder"; find home repo; exit 1; }
grep -qx 'make-release: RPM skipped: rpmbuild is not installed (Debian: rpm)' out.txt ||
  { echo "through a link: no RPM line"; cat out.txt; exit 1; }
[[ -z $(find repo/build/dist -name cpack) ]] || { echo "the staging folder stayed"; exit 1; }

# Not a checkout: a copy of the script alone, and one beside another project's CMakeLists.txt.
mkdir -p alone/tools other/tools
cp repo/tools/make-release alone/tools/
cp repo/tools/make-release other/tools/
echo 'project(kelmorish VERSION 1.0 LANGUAGES CXX)' > other/CMakeLists.txt
keep alone
keep other
fails_with "make-release: $work/alone/tools/make-release is not in a Kelmor checkout (a folder whose CMakeLists.txt declares project(kelmor and whose tools/make-release is this script): nothing done" \
  alone tools/make-release
fails_with "make-release: $work/other/tools/make-release is not in a Kelmor checkout (a folder whose CMakeLists.txt declares project(kelmor and whose tools/make-release is this script): nothing done" \
  home "$work/other/tools/make-release"
[[ -f alone/build/dist/keep && -f other/build/dist/keep ]] || { echo "a refused run removed files"; exit 1; }

# build/dist, then build, a link out of the checkout: followed and said; only old archives go.
mkdir -p outside-dist
echo keep > outside-dist/keep
: > outside-dist/kelmor-old.deb
rm -rf repo/build/dist
ln -s "$work/outside-dist" repo/build/dist
run repo tools/make-release > out.txt
head -n 2 out.txt > said.txt
printf '%s\n' "make-release: $work/repo/build/dist is a symbolic link to $work/outside-dist: followed" \
  "make-release: the archives go to $work/outside-dist; only earlier kelmor archives and the staging folder are removed there" |
  cmp - said.txt || { echo "build/dist as a link: not said first"; cat out.txt; exit 1; }
[[ -L repo/build/dist && -f outside-dist/keep && ! -e outside-dist/kelmor-old.deb && -f outside-dist/kelmor-test.deb ]] ||
  { echo "build/dist as a link: wrong files"; ls -la repo/build outside-dist; exit 1; }
rm -rf repo/build
mkdir -p outside-build/dist
echo keep > outside-build/dist/keep
ln -s "$work/outside-build" repo/build
run repo tools/make-release > out.txt
grep -qx "make-release: $work/repo/build is a symbolic link to $work/outside-build: followed" out.txt ||
  { echo "build as a link: not said"; cat out.txt; exit 1; }
[[ -f outside-build/dist/keep && -f outside-build/dist/kelmor-test.tar.gz ]] ||
  { echo "build as a link: wrong files"; ls -la outside-build/dist; exit 1; }
echo "make-release: removes nothing outside its checkout"

# install-packages: a typo among the tasks, before or after a good one, installs nothing.
mkdir apt-bin
printf '#!/bin/sh\nexit 1\n' > apt-bin/dpkg  # every package missing
printf '#!/bin/sh\necho "$*" >> "%s/installed"\n' "$work" > apt-bin/apt-get
printf '#!/bin/sh\nexec "$@"\n' > apt-bin/sudo
chmod +x apt-bin/*
for tasks in "build tets" "tets build"; do
  status=0
  # shellcheck disable=SC2086
  (setsid -w timeout 60 env PATH="$work/apt-bin:$PATH" "$source_dir/tools/install-packages" $tasks) \
    > out.txt 2> err.txt || status=$?
  [[ $status == 2 && ! -s out.txt && ! -e installed &&
     $(< err.txt) == "install-packages: unknown task: tets (build, test, ci or extra); nothing installed" ]] ||
    { echo "install-packages $tasks: status $status"; cat out.txt err.txt installed 2>/dev/null; exit 1; }
done
echo "install-packages: an unknown task installs nothing, status 2"
