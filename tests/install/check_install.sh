#!/usr/bin/env bash
# check_install.sh CMAKE BUILD_DIR: installs the build with `cmake --install` into a
# scratch DESTDIR under /usr, as the Debian package does, and checks what lands:
# exactly the programs and their files in their usual places (no test, benchmark,
# fuzzer, tour or sample server), manual pages that render without a warning,
# desktop entries and metainfo that validate and point at installed files, and a
# bash completion that completes from the installed program.
set -euo pipefail

cmake=$1
build=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dest=$scratch/dest
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! DESTDIR=$dest "$cmake" --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi
usr=$dest/usr

# --- Every file, and nothing else -------------------------------------------------
man=1
command -v gzip >/dev/null && man=1.gz
expected=(
    bin/clipharvest bin/episodelines bin/flvpicker bin/reelgather
    share/applications/clipharvest.desktop
    share/applications/flvpicker.desktop
    share/applications/reelgather.desktop
    share/bash-completion/completions/episodelines
    share/doc/movietools/changelog.gz
    share/doc/movietools/copyright
    share/icons/hicolor/scalable/apps/clipharvest.svg
    share/icons/hicolor/scalable/apps/flvpicker.svg
    share/icons/hicolor/scalable/apps/reelgather.svg
    share/man/man1/clipharvest.$man
    share/man/man1/episodelines.$man
    share/man/man1/flvpicker.$man
    share/man/man1/reelgather.$man
    share/metainfo/org.example.movietools.clipharvest.metainfo.xml
    share/metainfo/org.example.movietools.flvpicker.metainfo.xml
    share/metainfo/org.example.movietools.reelgather.metainfo.xml
)
[[ $man == 1 ]] && expected=("${expected[@]/share\/doc\/movietools\/changelog.gz/share/doc/movietools/changelog}")
if [[ ! -d $usr ]]; then
    echo "FAIL: nothing installed under /usr" >&2
    exit 1
fi
landed=$(cd "$usr" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ $landed != "$wanted" ]]; then
    fail "the installed files differ from the expected ones (< installed, > expected):"
    diff <(echo "$landed") <(echo "$wanted") >&2 || true
fi
if [[ -n $(find "$dest" -mindepth 1 -maxdepth 1 ! -name usr) ]]; then
    fail "files outside /usr: $(find "$dest" -mindepth 1 -maxdepth 1 ! -name usr -printf '%P ')"
fi

for program in episodelines flvpicker clipharvest reelgather; do
    [[ -x $usr/bin/$program ]] || fail "bin/$program is not executable"
done
if ! "$usr/bin/episodelines" --list >"$scratch/list" 2>"$scratch/list.err" || [[ ! -s $scratch/list ]]; then
    fail "the installed episodelines --list failed or printed nothing: $(cat "$scratch/list.err")"
fi

# --- Manual pages -----------------------------------------------------------------
page_text() {
    if [[ $1 == *.gz ]]; then gzip -dc -- "$1"; else cat -- "$1"; fi
}
for program in episodelines flvpicker clipharvest reelgather; do
    page=$usr/share/man/man1/$program.$man
    [[ -f $page ]] || continue
    if [[ $page == *.gz ]] && ! gzip -t "$page" 2>/dev/null; then
        fail "$program.$man is not a gzip file"
        continue
    fi
    upper=${program^^}
    page_text "$page" | grep -q "^\.TH $upper 1 " || fail "$program.$man has no .TH $upper 1 line"
    page_text "$page" | grep -q "^$program \\\\- " || fail "$program.$man has no NAME line \"$program \\- ...\""
    if command -v man >/dev/null; then
        # What lintian runs: every groff warning is a fault of the page.
        warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
            fail "man cannot render $program.$man"
        [[ -z $warnings ]] || fail "$program.$man renders with warnings: $warnings"
    fi
done
# The exit statuses a script can meet, each an entry of EXIT STATUS.
page=$usr/share/man/man1/episodelines.$man
if [[ -f $page ]]; then
    statuses=$(page_text "$page" | sed -n '/^\.SH EXIT STATUS/,/^\.SH /{/^\.TP/{n;s/^\.B //p}}' | tr '\n' ' ')
    [[ $statuses == "0 1 2 3 4 129 130 141 143 " ]] ||
        fail "episodelines.1 EXIT STATUS lists \"$statuses\", not 0 1 2 3 4 129 130 141 143"
fi
command -v man >/dev/null || echo "note: man is not installed; the pages were not rendered"

# --- Desktop entries --------------------------------------------------------------
for desktop in "$usr"/share/applications/*.desktop; do
    [[ -f $desktop ]] || continue
    name=${desktop##*/}
    if command -v desktop-file-validate >/dev/null; then
        report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate $name: $report"
        [[ -z $report ]] || fail "desktop-file-validate $name: $report"
    fi
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    [[ -x $usr/bin/${exec_line%% *} ]] || fail "$name starts \"${exec_line%% *}\", which is not installed in bin/"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -f $usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "$name shows the icon \"$icon\", which is not installed"
done
command -v desktop-file-validate >/dev/null || echo "note: desktop-file-validate is not installed; the entries were not validated"

# --- AppStream metainfo -----------------------------------------------------------
for metainfo in "$usr"/share/metainfo/*.metainfo.xml; do
    [[ -f $metainfo ]] || continue
    name=${metainfo##*/}
    if command -v appstreamcli >/dev/null; then
        report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate $name: $report"
    fi
    id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
    [[ $name == "$id.metainfo.xml" ]] || fail "$name holds the id \"$id\""
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
    [[ -n $launchable && -f $usr/share/applications/$launchable ]] ||
        fail "$name launches \"$launchable\", which is not installed"
    binary=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")
    [[ -n $binary && -x $usr/bin/$binary ]] || fail "$name provides the binary \"$binary\", which is not installed"
done
command -v appstreamcli >/dev/null || echo "note: appstreamcli is not installed; the metainfo was not validated"

# --- Bash completion --------------------------------------------------------------
completion=$usr/share/bash-completion/completions/episodelines
# complete WORD...: what the completion offers for the command line WORD... with the
# cursor at the end of its last word, one per line, sorted.
complete_words() {
    PATH=$usr/bin:$PATH bash --norc --noprofile -c '
        source "$1" || exit 1
        registered=$(complete -p episodelines) || exit 1
        function=${registered#*-F } function=${function%% *}
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        COMPREPLY=()
        "$function" episodelines "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" || exit 1
        printf "%s\n" "${COMPREPLY[@]}"
    ' completion "$completion" "$@" | LC_ALL=C sort
}
# expect_offer DESCRIPTION EXPECTED WORD...: the completion of WORD... is EXPECTED.
expect_offer() {
    local what=$1 want=$2 got
    shift 2
    got=$(complete_words "$@") || {
        fail "$what: the completion of \"$*\" failed"
        return 0
    }
    [[ $got == "$want" ]] || fail "$what: the completion of \"$*\" offers [$(echo $got)], not [$(echo $want)]"
}
if [[ -f $completion ]]; then
    names=$(cut -f1 "$scratch/list" | LC_ALL=C sort)
    clip_names=$(grep '^clip' <<<"$names" || true)
    for known in clipharvest.56 clipharvest.youku-quick-keys clipharvest.trim-both; do
        grep -qx "$known" <<<"$clip_names" || fail "episodelines --list does not name $known"
    done
    expect_offer "the names" "$clip_names" episodelines clip
    expect_offer "the names after an option" "$(grep '^reel' <<<"$names")" episodelines --quiet reel
    expect_offer "the names after an option's value" "$(grep '^flvpicker\.s' <<<"$names")" episodelines --pages 3 flvpicker.s
    tables=$("$usr/bin/episodelines" --markers 2>/dev/null | cut -f1 | LC_ALL=C sort)
    grep -qx reelgather.site56 <<<"$tables" || fail "episodelines --markers does not name reelgather.site56"
    expect_offer "the marker tables" "$(grep '^reel' <<<"$tables")" episodelines --markers reel
    expect_offer "the options" "--format" episodelines --for
    expect_offer "the boxes of reelgather.56" "$(printf 'lines\nreal')" episodelines reelgather.56 --box ''
    expect_offer "a box glued to --box" "real" episodelines reelgather.56 --box = re
    expect_offer "the formats" "$(printf 'jsonl\ntext')" episodelines clipharvest.56 --format ''
    expect_offer "the address after a name" "" episodelines clipharvest.56 ''
fi

if ((failures)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "install tree, manual pages, desktop entries, metainfo and completion: OK"
