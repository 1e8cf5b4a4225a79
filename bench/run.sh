#!/usr/bin/env bash
# Times tlDbfToTxt and tlTxtToDbf on a table of 1,000,000 records (107 MB) beside Debian tools
# that do the same job on the same file, in one run, runs interleaved so that the load of the
# machine falls on every tool alike. Prints a Markdown table of medians.
#
#   bench/run.sh [RUNS]        RUNS per tool, default 3
#
# Environment: BENCH_DIR (work folder, default build/bench), GEN_DBF (the table generator,
# default ../shared/tools/gen_dbf.py beside the checkout), RECORDS (default 1000000), BENCH_DRIVER (a built
# tables_bench to use instead of building one).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
work=${BENCH_DIR:-$root/build/bench}
gen_dbf=${GEN_DBF:-$root/../shared/tools/gen_dbf.py}
records=${RECORDS:-1000000}
build=$root/build/bench-native

# ---- peers: Debian packages, installed for the benchmark only -------------------------------
peers=(time dbview pgdbf shapelib python3-dbfread gdal-bin)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "bench: installing ${missing[*]}" >&2
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd=sudo
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# ---- the driver, optimised (BENCH_DRIVER names a ready one) ------------------------------------
driver=${BENCH_DRIVER:-}
if [ -z "$driver" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build" tables_bench >/dev/null
  driver=$(find "$build" -name tables_bench -type f -perm -u+x | head -n 1)
fi

# ---- inputs -----------------------------------------------------------------------------------
mkdir -p "$work"
cd "$work"
table=table_$records.dbf
if [ ! -s "$table" ]; then
  echo "bench: writing $table" >&2
  /usr/bin/python3 "$gen_dbf" --records "$records" --seed 1 -o "$table"
fi
small=table_100000.dbf
[ -s "$small" ] || /usr/bin/python3 "$gen_dbf" --records 100000 --seed 1 -o "$small"
# The text form, and the same data as CSV with column types for ogr2ogr.
"$driver" dbf2txt "$table" table.txt , >/dev/null
fields=$(awk '/^\r?$/ { exit } { print }' table.txt | wc -l)
{
  printf 'CUSTID,NAME,CITY,ZIP,AMOUNT,QTY,RATE,ODATE,PAID,SEQNO\r\n'
  tail -n +"$((fields + 2))" table.txt
} >table.csv
printf '"Integer(11)","String(40)","String(16)","String(8)","Real(12.2)","Integer(5)","Real(8.4)","String(8)","String(1)","Integer(11)"\n' >table.csvt

# ---- the contenders ---------------------------------------------------------------------------
# name | direction | input file | command (writes into out.*)
contenders=(
  "cat (floor)|DBF to text|$table|cat $table > out.txt"
  "tlDbfToTxt|DBF to text|$table|$driver dbf2txt $table out.txt ,"
  "tlDbfToTxt, 100,000 records|DBF to text|$small|$driver dbf2txt $small out.txt ,"
  "dbview -b -t -d ,|DBF to text|$table|dbview -b -t -d , $table > out.txt"
  "pgdbf -P|DBF to text|$table|pgdbf -P $table > out.txt"
  "dbfdump -r (shapelib)|DBF to text|$table|dbfdump -r $table > out.txt"
  "python3-dbfread|DBF to text|$table|/usr/bin/python3 $root/bench/dbfread_dump.py $table out.txt"
  "ogr2ogr -f CSV|DBF to text|$table|rm -f out.csv; ogr2ogr -q -f CSV out.csv $table"
  "cat (floor)|text to DBF|table.txt|cat table.txt > out.dbf"
  "tlTxtToDbf|text to DBF|table.txt|$driver txt2dbf table.txt out.dbf ,"
  "ogr2ogr -f 'ESRI Shapefile'|text to DBF|table.csv|rm -rf shp; mkdir shp; ogr2ogr -q -f 'ESRI Shapefile' -lco ENCODING= shp/out.dbf table.csv"
)

results=$(mktemp)
trap 'rm -f "$results"' EXIT
# Every timed run starts warm: its input read once and, for a contender that takes under two
# seconds, the command run once, both untimed, right before it. A warm-up at the start would
# not do: a machine that pages out what has not been touched for a while (DAMON's reclaim on
# virtual machines, after about a minute) drops the table, the program and its libraries while
# the slow contenders run, and the next run of a fast one would time the disk (about 0.06 s,
# a third of a conversion). For the slow ones that is lost in their time. Each timed run also
# writes a new output file: the one an earlier run left is removed first, untimed, so that no
# run pays for truncating pages that the machine is still writing out.
declare -A slow=()
for ((run = 1; run <= runs; run++)); do
  for i in "${!contenders[@]}"; do
    IFS='|' read -r name direction input command <<<"${contenders[$i]}"
    echo "bench: run $run/$runs: $name" >&2
    cat "$input" >/dev/null
    [ -n "${slow[$i]:-}" ] || bash -c "$command" >/dev/null 2>&1
    rm -f out.txt out.dbf out.csv
    /usr/bin/time -f "%e %U %S %M" -o timing.txt bash -c "$command" >/dev/null 2>&1
    echo "$i $(cat timing.txt)" >>"$results"
    awk '{ exit !($1 >= 2) }' timing.txt && slow[$i]=1
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Machine: $(nproc) cores, $(awk '/model name/ { $1 = $2 = $3 = ""; print; exit }' /proc/cpuinfo | sed 's/^ *//'),"\
  "load average at the end $(cut -d' ' -f1-3 /proc/loadavg); $runs runs per tool, medians."
echo
echo "| Direction | Tool | Input MB | Wall s | MB/s (wall) | CPU s (user+sys) | MB/s (CPU) | Peak RSS MiB |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
for i in "${!contenders[@]}"; do
  IFS='|' read -r name direction input command <<<"${contenders[$i]}"
  megabytes=$(stat -c %s "$input" | awk '{ printf "%.1f", $1 / 1e6 }')
  wall=$(awk -v i="$i" '$1 == i { print $2 }' "$results" | median)
  cpu=$(awk -v i="$i" '$1 == i { print $3 + $4 }' "$results" | median)
  rss=$(awk -v i="$i" '$1 == i { print $5 }' "$results" | median)
  awk -v d="$direction" -v n="$name" -v mb="$megabytes" -v w="$wall" -v c="$cpu" -v r="$rss" 'BEGIN {
    printf "| %s | %s | %.1f | %.2f | %.0f | %.2f | %.0f | %.1f |\n",
      d, n, mb, w, (w > 0 ? mb / w : 0), c, (c > 0 ? mb / c : 0), r / 1024 }'
done
