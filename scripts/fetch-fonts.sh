#!/usr/bin/env bash
# Rebuilds assets/fonts/ from pinned npm font packages: Courier Prime (page face), Gulzar and
# Noto Nastaliq Urdu (Urdu faces) and Inter (interface face, under ui/), each with its OFL text.
# Gulzar is published only as woff2 subsets; they are converted and merged into one TTF.
# Network is needed only here; the results are committed so builds and tests run offline.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/assets/fonts"

# Pinned packages and the sha256 of their tarballs, so a rebuild gives the same bytes.
courier_pkg="@expo-google-fonts/courier-prime@0.4.1"
courier_sha="c85b63713b7c69dc371de8985ad1f89f5a66c4ffe35b9944e8ab579dd8beeb07"
inter_pkg="@expo-google-fonts/inter@0.4.2"
inter_sha="b5c1e5878c07a5637169da9f7b1f370c69709f1f8de55998e2522f7aa9dfe2a9"
nastaliq_pkg="@expo-google-fonts/noto-nastaliq-urdu@0.4.2"
nastaliq_sha="ed17207b541a71873b0bdd50080251759b6d564d444fd7a35ee1cb299e42f687"
gulzar_pkg="@fontsource/gulzar@5.3.0"
gulzar_sha="28c1df2db06cf425ae4a95b138152191c2185bc43b96db7d8d9e429c59cc56fc"

# Tools this script needs beyond scripts/setup.sh: npm, fontTools (+ brotli for woff2), hb-shape.
# The pyenv shim on some machines has no fontTools, so use Debian's interpreter.
py=/usr/bin/python3
need=()
command -v npm >/dev/null || need+=(npm)
command -v fc-scan >/dev/null || need+=(fontconfig)
command -v hb-shape >/dev/null || need+=(libharfbuzz-bin)
"$py" -c 'import fontTools' 2>/dev/null || need+=(python3-fonttools)
"$py" -c 'import brotli' 2>/dev/null || need+=(python3-brotli)
if ((${#need[@]})); then
  echo "Installing: ${need[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# fetch <package@version> <sha256> <dir>: packs the package from the registry and unpacks it.
fetch() {
  local pkg="$1" sha="$2" dir="$work/$3"
  mkdir -p "$dir"
  local tgz
  tgz="$(cd "$dir" && npm pack --silent "$pkg" | tail -n 1)"
  echo "$sha  $dir/$tgz" | sha256sum --check --quiet ||
    { echo "fetch-fonts: $pkg does not match its pinned checksum" >&2; exit 1; }
  tar -xzf "$dir/$tgz" -C "$dir" --no-same-owner
}

fetch "$courier_pkg" "$courier_sha" courier
fetch "$inter_pkg" "$inter_sha" inter
fetch "$nastaliq_pkg" "$nastaliq_sha" nastaliq
fetch "$gulzar_pkg" "$gulzar_sha" gulzar

stage="$work/out"
mkdir -p "$stage/ui"

c="$work/courier/package"
install -m 644 "$c/400Regular/CourierPrime_400Regular.ttf" "$stage/CourierPrime-Regular.ttf"
install -m 644 "$c/700Bold/CourierPrime_700Bold.ttf" "$stage/CourierPrime-Bold.ttf"
install -m 644 "$c/400Regular_Italic/CourierPrime_400Regular_Italic.ttf" "$stage/CourierPrime-Italic.ttf"
install -m 644 "$c/700Bold_Italic/CourierPrime_700Bold_Italic.ttf" "$stage/CourierPrime-BoldItalic.ttf"
install -m 644 "$c/LICENSE_FONT" "$stage/OFL-CourierPrime.txt"

i="$work/inter/package"
install -m 644 "$i/400Regular/Inter_400Regular.ttf" "$stage/ui/Inter-Regular.ttf"
install -m 644 "$i/500Medium/Inter_500Medium.ttf" "$stage/ui/Inter-Medium.ttf"
install -m 644 "$i/600SemiBold/Inter_600SemiBold.ttf" "$stage/ui/Inter-SemiBold.ttf"
install -m 644 "$i/700Bold/Inter_700Bold.ttf" "$stage/ui/Inter-Bold.ttf"
install -m 644 "$i/500Medium_Italic/Inter_500Medium_Italic.ttf" "$stage/ui/Inter-MediumItalic.ttf"
install -m 644 "$i/LICENSE_FONT" "$stage/ui/OFL-Inter.txt"

n="$work/nastaliq/package"
install -m 644 "$n/400Regular/NotoNastaliqUrdu_400Regular.ttf" "$stage/NotoNastaliqUrdu-Regular.ttf"
install -m 644 "$n/LICENSE_FONT" "$stage/OFL-NotoNastaliqUrdu.txt"

g="$work/gulzar/package"
install -m 644 "$g/LICENSE" "$stage/OFL-Gulzar.txt"

# Gulzar: the arabic subset is the base. The latin subsets also map a few Urdu digits (U+06F1,
# U+06F4) to their own glyphs, and a plain merge would take those copies and change Urdu shaping,
# so each latin subset is first cut down to the code points nobody before it has.
"$py" - "$g/files" "$work" "$stage/Gulzar-Regular.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools import subset
from fontTools.merge import Merger

files, work, dest = sys.argv[1:4]
parts = []
seen = set()
for name in ("arabic", "latin", "latin-ext"):
    font = TTFont(f"{files}/gulzar-{name}-400-normal.woff2", recalcTimestamp=False)
    font.flavor = None
    if name == "arabic":
        created, modified = font["head"].created, font["head"].modified
    else:
        wanted = set(font.getBestCmap()) - seen
        opts = subset.Options()
        opts.layout_features = ["*"]
        opts.name_IDs = ["*"]
        opts.name_languages = ["*"]
        opts.glyph_names = True
        opts.hinting = True
        opts.notdef_outline = True
        opts.recalc_timestamp = False
        sub = subset.Subsetter(options=opts)
        sub.populate(unicodes=sorted(wanted))
        sub.subset(font)
    seen |= set(font.getBestCmap())
    path = f"{work}/gulzar-{name}.ttf"
    font.save(path)
    parts.append(path)

merged = Merger().merge(parts)
# The merger stamps the current time; keep the upstream dates so rebuilds are byte-identical.
merged.recalcTimestamp = False
merged["head"].created = created
merged["head"].modified = modified
merged.save(dest)
PY

# Urdu shaping must be exactly what the arabic subset alone gives: same glyphs, clusters, positions.
sample='میں نے ۱۹۴۷ میں ٹرک، ڈاکٹر اور گاڑی دیکھی؟ ہے ۂ ۃ ۓ بِسْمِ اللہ ۰۱۲۳۴۵۶۷۸۹ ٹھیک ہے۔'
"$py" -c 'from fontTools.ttLib import TTFont; import sys
f = TTFont(sys.argv[1]); f.flavor = None; f.save(sys.argv[2])' \
  "$g/files/gulzar-arabic-400-normal.woff2" "$work/arabic-only.ttf"
want="$(hb-shape --no-glyph-names "$work/arabic-only.ttf" "$sample")"
got="$(hb-shape --no-glyph-names "$stage/Gulzar-Regular.ttf" "$sample")"
if [ "$want" != "$got" ]; then
  echo "fetch-fonts: merged Gulzar shapes Urdu differently from its arabic subset" >&2
  diff <(tr '|' '\n' <<<"$want") <(tr '|' '\n' <<<"$got") >&2 || true
  exit 1
fi

# Each file must report the family the font collection asks for (fontconfig lists the
# typographic family first, e.g. "Inter,Inter Medium").
check_family() {
  local file="$1" family="$2" got
  got="$(fc-scan --format '%{family}' "$file")"
  if [ "${got%%,*}" != "$family" ]; then
    echo "fetch-fonts: $file reports family \"$got\", expected \"$family\"" >&2
    exit 1
  fi
}
for f in CourierPrime-Regular CourierPrime-Bold CourierPrime-Italic CourierPrime-BoldItalic; do
  check_family "$stage/$f.ttf" "Courier Prime"
done
check_family "$stage/Gulzar-Regular.ttf" "Gulzar"
check_family "$stage/NotoNastaliqUrdu-Regular.ttf" "Noto Nastaliq Urdu"
for f in Regular Medium SemiBold Bold MediumItalic; do
  check_family "$stage/ui/Inter-$f.ttf" "Inter"
done

# Coverage and metrics the layout relies on.
"$py" - "$stage" <<'PY'
import sys
from fontTools.ttLib import TTFont

stage = sys.argv[1]
def fail(msg):
    sys.exit(f"fetch-fonts: {msg}")

courier = TTFont(f"{stage}/CourierPrime-Regular.ttf")
if courier["head"].unitsPerEm != 2048 or courier["hmtx"]["M"][0] != 1228:
    fail("Courier Prime Regular is not 1228/2048 em wide")

urdu = "ابپتٹثجچحخدڈذرڑزژسشصضطظعغفقکگلمنںوہھءیےۓۂۃ" + "".join(map(chr, range(0x06F0, 0x06FA)))
cmap = TTFont(f"{stage}/Gulzar-Regular.ttf").getBestCmap()
missing = [f"U+{ord(ch):04X}" for ch in urdu if ord(ch) not in cmap]
if missing:
    fail("Gulzar lacks " + " ".join(missing))

cmap = TTFont(f"{stage}/NotoNastaliqUrdu-Regular.ttf").getBestCmap()
if any(ord(ch) not in cmap for ch in "دارف"):
    fail("Noto Nastaliq Urdu lacks the letters of the program's name")
PY

# Replace exactly the shipped files; nothing else in assets/fonts/ is touched.
mkdir -p "$out/ui"
(cd "$stage" && find . -type f) | while read -r f; do
  install -m 644 "$stage/$f" "$out/$f"
done
echo "Fonts written to $out"
