#!/usr/bin/env bash
# The keyboard map in a real browser: velquist-dump --map draws the example
# home's keyboard and a generated one of 256 bindings and 4 macros; headless
# Chromium loads each page at 1280 pixels wide with a script of the test's
# added that measures what was rendered and writes it into the page, and
# the page is read back through its DOM (--dump-dom): the text of chosen
# keys, that no two labels' boxes overlap, that every label stays inside its
# key, and that the page needs no horizontal scrolling. Exits 77 (skipped)
# when there is no Chromium; a run that hangs is ended after 90 seconds.
#
#   tests/map/render-map.sh PROGRAM-DIRECTORY SOURCE-DIRECTORY [--screenshot PNG]
#
# With --screenshot, also writes a screenshot of the example home's map
# (the one in docs/).
set -euo pipefail
programs=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
screenshot=${4:-}
[[ ${3:-} == --screenshot && -n $screenshot ]] || screenshot=
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [[ -z $chromium || ! -x $chromium ]]; then
  echo "skipped: no Chromium (scripts/install-deps.sh installs Debian's chromium)"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C
unset MARLIX

# Chromium with nothing of its own reaching out, in a fresh profile; the
# sandbox refuses to start as root, and only there is it turned off.
browse() {
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$scratch/profile-$RANDOM"
    --window-size=1280,1024 --hide-scrollbars)
  [[ $(id -u) == 0 ]] && flags+=(--no-sandbox)
  timeout --kill-after=10 90 "$chromium" "${flags[@]}" "$@" 2>>"$scratch/chromium.log"
}

# The measuring script, added before </body> of a copy of the page.
cat > "$scratch/measure.js" <<'JS'
(function () {
  var out = [], texts = 0, overlaps = [], outside = [];
  function inside(a, b) { return a.left >= b.left - 0.5 && a.right <= b.right + 0.5 && a.top >= b.top - 0.5 && a.bottom <= b.bottom + 0.5; }
  function meet(a, b) { return a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5; }
  document.querySelectorAll('svg').forEach(function (svg) {
    var boxes = [];
    svg.querySelectorAll('g.key').forEach(function (key) {
      var cap = key.querySelector('rect').getBoundingClientRect();
      key.querySelectorAll('text').forEach(function (text) {
        var box = text.getBoundingClientRect();
        texts++;
        if (!inside(box, cap)) outside.push(key.id + ':' + text.textContent);
        boxes.push({ box: box, name: key.id + ':' + text.textContent });
      });
    });
    for (var i = 0; i < boxes.length; i++)
      for (var j = i + 1; j < boxes.length; j++)
        if (meet(boxes[i].box, boxes[j].box)) overlaps.push(boxes[i].name + ' / ' + boxes[j].name);
  });
  out.push('labels ' + (texts > 0 ? 'measured' : 'none'));
  out.push('overlapping labels ' + overlaps.length + (overlaps.length ? ': ' + overlaps.slice(0, 5).join(', ') : ''));
  out.push('labels outside their key ' + outside.length + (outside.length ? ': ' + outside.slice(0, 5).join(', ') : ''));
  out.push('fits 1280 pixels ' + (document.documentElement.scrollWidth <= 1280 ? 'yes' : 'no: ' + document.documentElement.scrollWidth));
  out.push('layers ' + Array.prototype.map.call(document.querySelectorAll('section.layer'), function (s) { return s.id; }).join(' '));
  (window.CHOSEN || []).forEach(function (id) {
    var key = document.getElementById(id);
    if (!key) { out.push(id + ' missing'); return; }
    var shown = Array.prototype.map.call(key.querySelectorAll('text'), function (t) { return t.textContent; }).join('|');
    out.push(id + ' [' + key.getAttribute('class') + '] ' + shown + ' (' + key.querySelector('title').textContent.split('\n')[0] + ')');
  });
  out.push('keys listed beside the board ' + document.querySelectorAll('#unplaced td code').length);
  var pre = document.createElement('pre');
  pre.id = 'measured';
  pre.textContent = out.join('\n');
  document.body.appendChild(pre);
})();
JS

# render NAME KBD CHOSEN-IDS...: the measurements of the page of KBD.
render() {
  local name=$1 kbd=$2
  shift 2
  "$programs/velquist-dump" --map -o "$scratch/$name.html" "$kbd"
  local chosen
  chosen=$(printf '"%s",' "$@")
  {
    sed '/<\/body>/,$d' "$scratch/$name.html"
    echo "<script>window.CHOSEN = [${chosen%,}];</script>"
    echo "<script>"; cat "$scratch/measure.js"; echo "</script>"
    echo "</body></html>"
  } > "$scratch/$name-measured.html"
  browse --dump-dom "file://$scratch/$name-measured.html" > "$scratch/$name.dom" ||
    { echo "chromium failed on $name:" >&2; cat "$scratch/chromium.log" >&2; exit 1; }
  sed -n '/<pre id="measured">/,/<\/pre>/p' "$scratch/$name.dom" | sed 's/.*<pre id="measured">//; s/<\/pre>.*//'
}

failed=0
check() {
  local name=$1
  if ! diff -u --label "expected of $name" --label "rendered $name" "$scratch/$name.expected" "$scratch/$name.got" >&2; then
    failed=1
  fi
}

# The example home.
mkdir "$scratch/example"
cp "$source_dir/examples/MARLIX.KEY" "$scratch/example/"
"$programs/velquist" -q "$scratch/example"
render example "$scratch/example/MARLIX.KBD" plain-F1 alt-X alt-F1 ctrl-Home plain-Right plain-W shift-F1 > "$scratch/example.got"
cat > "$scratch/example.expected" <<'TXT'
labels measured
overlapping labels 0
labels outside their key 0
fits 1280 pixels yes
layers layer-plain layer-ctrl layer-alt
plain-F1 [key bound General] F1|Help (F1: Help)
alt-X [key bound Read] X|AskExit (@X: ReadAskExit)
alt-F1 [key bound macro abbreviated] F1|M|macro|"Thank… (@F1: Macro "Thanks for your message." Enter)
ctrl-Home [key bound Read abbreviated] Home|Goto|FirstM… (^Home: ReadGotoFirstMsg)
plain-Right [key bound Read] Right|Goto|NextMsg (Right: ReadGotoNextMsg)
plain-W [key unbound] W (w: not bound)
shift-F1 missing
keys listed beside the board 1
TXT
check example

# A keyboard of 256 bindings, every layer and the longest command names,
# and four macros on keys that only Ctrl gives.
mkdir "$scratch/full"
commands=(ReadCopyMoveForward ReadToggleRealMsgno ReadMarkingOptions ListMarkingOptions ReadChangeTemplate
  ReadGotoNextMsg EditGoWordRight EditToggleInsert FileUnMarkAll NodeGotoFirst AreaBoardnos AreaDosShell
  Help Menu ReadAskExit EditSpellCheck ListToggleBookMark FileToggleMark ReadChangeCharsOut EditKillQuotes)
keys=()
for n in 1 2 3 4 5 6 7 8 9 10 11 12; do keys+=("F$n" "#F$n" "^F$n" "@F$n"); done
for c in {a..z}; do keys+=("$c" "^${c^^}" "@${c^^}"); done
for d in {0..9}; do keys+=("$d" "@$d"); done
for k in Ins Del Home End PgUp PgDn Left Right Up Down; do keys+=("$k" "^$k" "@$k"); done
keys+=('!' '@' '#' '%' '^' '&' '*' '(' ')' '_' '+' '{' '}' '|' ':' '"' '<' '>' '?' '~')
keys+=('-' '=' '[' ']' "'" ',' '.' '/' '`' '\')
keys+=(Space Tab BackSpace Enter Esc ^Enter ^BackSpace @Tab @BackSpace @Enter Key5 ^Grey*)
i=0
while ((${#keys[@]} < 256)); do keys+=("\$F$(printf '%03X' $i)"); i=$((i + 1)); done
{
  for ((i = 0; i < 256; i++)); do printf '%-12s %s\n' "${keys[i]}" "${commands[i % ${#commands[@]}]}"; done
  printf '%s\n' '$071E Macro "Hello, world" Enter' '$0C1F Macro "<b>&amp;</b>"' \
    '$1B1D Macro ReadAskExit' '$2B1C Macro "x"'
} > "$scratch/full/MARLIX.KEY"
"$programs/velquist" -q "$scratch/full"
render full "$scratch/full/MARLIX.KBD" plain-F1 shift-F12 ctrl-F1 alt-Z plain-Space shift-Digit1 ctrl-Digit6 \
  ctrl-Minus plain-PgDn ctrl-PadStar plain-Pad5 alt-Tab shift-Tab plain-Enter shift-Quote > "$scratch/full.got"
cat > "$scratch/full.expected" <<'TXT'
labels measured
overlapping labels 0
labels outside their key 0
fits 1280 pixels yes
layers layer-plain layer-shift layer-ctrl layer-alt
plain-F1 [key bound Read abbreviated] F1|Copy|MoveFo… (F1: ReadCopyMoveForward)
shift-F12 [key bound Read] F12|Goto|NextMsg (#F12: ReadGotoNextMsg)
ctrl-F1 [key bound Read] F1|Marking|Options (^F1: ReadMarkingOptions)
alt-Z [key bound Read] Z|Goto|NextMsg (@Z: ReadGotoNextMsg)
plain-Space [key bound Edit] Space|GoWordRight (Space: EditGoWordRight)
shift-Digit1 [key bound List abbreviated] !|Toggle|BookMa… ($0221: ListToggleBookMark)
ctrl-Digit6 [key bound macro abbreviated] 6|M|macro|"Hello… ($071E: Macro "Hello, world" Enter)
ctrl-Minus [key bound macro abbreviated] -|M|macro|"&lt;b&gt;&amp;a… ($0C1F: Macro "&lt;b&gt;&amp;amp;&lt;/b&gt;")
plain-PgDn [key bound Read abbreviated] PgDn|Toggle|RealMs… (PgDn: ReadToggleRealMsgno)
ctrl-PadStar [key bound File] *|Toggle|Mark (^Grey*: FileToggleMark)
plain-Pad5 [key bound List abbreviated] 5|Toggle|BookMa… (Key5: ListToggleBookMark)
alt-Tab [key bound General] Tab|Menu (#Tab: Menu)
shift-Tab [key bound General] Tab|Menu (#Tab: Menu)
plain-Enter [key bound Read] Enter|GotoNextMsg|×2 (Enter: ReadGotoNextMsg)
shift-Quote [key bound Area] "|Dos|Shell ($2822: AreaDosShell)
keys listed beside the board 38
TXT
check full

if [[ -n $screenshot ]]; then
  browse --window-size=1280,1480 --screenshot="$screenshot" "file://$scratch/example.html" >/dev/null
  echo "screenshot written to $screenshot"
fi
((failed == 0)) || { echo "the rendered maps differ from what is expected" >&2; exit 1; }
echo "both maps rendered in Chromium at 1280 pixels: chosen keys as expected, no label over another or outside its key"
