#!/usr/bin/env bash
# Round trip of the GEDCOM export through Gramps, run by hand (Gramps is no
# dependency of the build or of CI).
#
#   scripts/gramps-roundtrip.sh [BUILD_DIR] [--persons N] [--keep]
#
# BUILD_DIR: the build folder (default: build at the top of the tree); N:
# the persons of the synthetic family (default 10000); --keep leaves the
# temporary folder in place and prints where it is.
#
# In a temporary folder: the demo family in every generation of the layout
# (`genvora demo`, each original-generation file), the tests' family with
# every field (BUILD_DIR/genvora_tests saves it), and a synthetic family of
# N persons (BUILD_DIR/bench/genvora_pipeline writes it in three generations
# before it runs its stages; the oldest one is taken). Each input is
# exported as GEDCOM and as SQLite (what the engine reads), the GEDCOM is
# imported into Gramps from the command line, in a HOME and GRAMPSHOME of
# its own, and written back as Gramps XML; scripts/gramps_roundtrip.py
# compares that XML with the SQLite export field by field and lists the
# warnings Gramps printed.
#
# Gramps is installed (apt-get install -y gramps, with sudo when not root)
# when the gramps command is missing.
#
# Exit status: 0 when every step ran, losses or not; 1 when something could
# not run; 2 on bad usage.
set -u

usage() {
  sed -n '5,9p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build="$root/build"
persons=10000
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --persons)
      [ $# -ge 2 ] || usage
      persons=$2
      shift 2
      ;;
    --persons=*)
      persons=${1#--persons=}
      shift
      ;;
    --keep)
      keep=1
      shift
      ;;
    -h | --help) usage ;;
    -*) echo "gramps-roundtrip: unknown option $1" >&2; usage ;;
    *)
      build=$1
      shift
      ;;
  esac
done
case "$persons" in
  '' | *[!0-9]*) echo "gramps-roundtrip: --persons needs a whole number, not '$persons'" >&2; exit 2 ;;
esac

die() {
  echo "gramps-roundtrip: $*" >&2
  exit 1
}

given=$build
build=$(cd "$given" 2>/dev/null && pwd) || die "no build folder '$given'"
genvora="$build/genvora"
pipeline="$build/bench/genvora_pipeline"
[ -x "$genvora" ] || die "$genvora is not built"
command -v python3 >/dev/null || die "python3 is needed for the comparison"

# Gramps, installed when missing.
if ! command -v gramps >/dev/null; then
  echo "gramps-roundtrip: Gramps is missing: installing the Debian package gramps" >&2
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    die "Gramps is missing and this is not root, with no sudo: install it with 'apt-get install gramps'"
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y gramps; then
    # The package lists may be stale or missing: read them once and try again.
    "${sudo[@]}" apt-get update && "${sudo[@]}" apt-get install -y gramps
  fi
  command -v gramps >/dev/null || die "Gramps could not be installed: install it with 'apt-get install gramps' and run again"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/genvora-gramps.XXXXXX") || die "cannot make a temporary folder"
if [ "$keep" -eq 1 ]; then
  trap 'echo "gramps-roundtrip: the files are kept in $work" >&2' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi
# The engine's per-user store and Gramps' home are the run's own.
export GENVORA_CONFIG_DIR="$work/config"
mkdir -p "$GENVORA_CONFIG_DIR" "$work/gramps-home" "$work/out"

failed=0
manifest="$work/manifest.tsv"
: >"$manifest"
inputs=()
names=()

# The demo family: every file of an original generation (the upgraded
# copies and the GEDCOM the demo writes are left aside).
echo "writing the demo family..." >&2
"$genvora" demo "$work/demo" >"$work/demo.log" 2>&1
status=$?
if [ $status -eq 0 ]; then
  for ext in GV5 GV7 GV8 GV9 G10 G11 G12 genvora; do
    f="$work/demo/famille.$ext"
    [ -f "$f" ] && inputs+=("$f") && names+=("demo-$ext")
  done
  for f in "$work"/demo/famille.*; do
    case "$f" in *.ged) continue ;; esac
    ext=${f##*.}
    case " ${names[*]} " in *" demo-$ext "*) continue ;; esac
    inputs+=("$f")
    names+=("demo-$ext")
  done
  [ ${#inputs[@]} -gt 0 ] || { echo "gramps-roundtrip: the demo wrote no family file" >&2; failed=1; }
else
  echo "gramps-roundtrip: 'genvora demo' failed:" >&2
  cat "$work/demo.log" >&2
  printf 'demo\t%s\t\t\t\t\tfailed\tgenvora demo failed (exit %s)\n' "$work/demo" "$status" >>"$manifest"
  failed=1
fi

# The family of the export's tests in which every stored field holds a
# value (addresses, subdivisions, calendars, every text of a document...),
# saved by the test that exports it.
tests="$build/genvora_tests"
if [ -x "$tests" ]; then
  echo "writing the family with every field..." >&2
  mkdir -p "$work/every"
  GENVORA_SAVE_EVERY_FIELD="$work/every/every.genvora" "$tests" \
    --gtest_filter=GedcomFieldMapTest.TheExportOfEveryFieldPassesTheGrammar >"$work/every.log" 2>&1
  if [ -f "$work/every/every.genvora" ]; then
    inputs+=("$work/every/every.genvora")
    names+=("every-field")
  else
    echo "gramps-roundtrip: the tests wrote no family with every field:" >&2
    tail -n 20 "$work/every.log" >&2
    failed=1
  fi
else
  echo "gramps-roundtrip: $tests is not built: the family with every field is skipped" >&2
fi

# The synthetic family: the pipeline writes it, then times its stages.
if [ -x "$pipeline" ]; then
  echo "writing the synthetic family of $persons persons..." >&2
  mkdir -p "$work/synthetic"
  "$pipeline" "$persons" "$work/synthetic" >"$work/synthetic.log" 2>&1
  status=$?
  synthetic="$work/synthetic/synthetic.GV7"
  if [ -f "$synthetic" ]; then
    [ $status -eq 0 ] || echo "gramps-roundtrip: genvora_pipeline ended with status $status (its file is used all the same)" >&2
    inputs+=("$synthetic")
    names+=("synthetic-$persons-GV7")
  else
    echo "gramps-roundtrip: genvora_pipeline wrote no $synthetic (exit $status):" >&2
    tail -n 20 "$work/synthetic.log" >&2
    printf 'synthetic-%s\t%s\t\t\t\t\tfailed\tgenvora_pipeline wrote no synthetic family (exit %s)\n' \
      "$persons" "$synthetic" "$status" >>"$manifest"
    failed=1
  fi
else
  echo "gramps-roundtrip: $pipeline is not built (the benchmarks are off?): the synthetic family is skipped" >&2
fi

for n in "${!inputs[@]}"; do
  in=${inputs[$n]}
  name=${names[$n]}
  out="$work/out/$name"
  note=""
  echo "$name: exporting and importing into Gramps..." >&2
  bad=""
  for ext in ged sqlite; do
    "$genvora" export "$in" "$out.$ext" --force >"$out.$ext.log" 2>&1
    status=$?
    case $status in
      0) ;;
      3) note="${note:+$note; }$ext export: damaged records were left out" ;;
      *) bad="${bad:+$bad; }genvora export to .$ext failed (exit $status): $(tail -n 1 "$out.$ext.log")" ;;
    esac
  done
  if [ -z "$bad" ]; then
    # Gramps' command line: -i imports into a new temporary tree, -e writes
    # that tree as Gramps XML, -y answers yes to its questions.
    env HOME="$work/gramps-home" GRAMPSHOME="$work/gramps-home" LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=en \
      gramps -y -i "$out.ged" -e "$out.gramps" </dev/null >"$out.gramps.log" 2>&1
    status=$?
    if [ $status -ne 0 ] || [ ! -s "$out.gramps" ]; then
      bad="Gramps did not import and export the GEDCOM (exit $status): $(grep -av '%$' "$out.gramps.log" | tail -n 3 | tr '\n' ' ')"
    fi
  fi
  if [ -n "$bad" ]; then
    failed=1
    printf '%s\t%s\t%s\t%s\t%s\t%s\tfailed\t%s\n' "$name" "$in" "$out.sqlite" "$out.ged" "$out.gramps" \
      "$out.gramps.log" "$bad" >>"$manifest"
  else
    printf '%s\t%s\t%s\t%s\t%s\t%s\tok\t%s\n' "$name" "$in" "$out.sqlite" "$out.ged" "$out.gramps" \
      "$out.gramps.log" "$note" >>"$manifest"
  fi
done

python3 "$here/gramps_roundtrip.py" "$manifest"
status=$?
[ $status -eq 0 ] || failed=1
exit $failed
