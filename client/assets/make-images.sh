#!/usr/bin/env bash
# Regenerates the desk's pictures: login banner, home page picture,
# placeholder member photo and the toolbar icons.
# Needs ImageMagick 6 (convert) and a CJK font known to fontconfig.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
icons="$here/toolbar"
mkdir -p "$icons"

# Prefer WenQuanYi Micro Hei, else any font covering Chinese.
font="$(fc-list :lang=zh file | grep -i 'microhei' | head -n 1 | cut -d: -f1 || true)"
if [ -z "$font" ]; then
  font="$(fc-list :lang=zh file | head -n 1 | cut -d: -f1 || true)"
fi
if [ -z "$font" ]; then
  echo "make-images.sh: no CJK font found (fc-list :lang=zh)" >&2
  exit 1
fi

title="Velmora会员积分签到管理软件"
top="#1e6fb8"
bottom="#8fd3f4"

# Shared colours of the icons: glyphs are white, highlights amber.
W="#ffffff"
A="#ffcf40"

# ---------------------------------------------------------------- login.jpg
convert -size 420x130 "gradient:${top}-${bottom}" \
  -font "$font" -fill white -gravity center \
  -pointsize 24 -annotate +0-12 "$title" \
  -pointsize 13 -annotate +0+26 "会员 · 签到 · 积分 · 礼品" \
  -quality 88 "$here/login.jpg"

# -------------------------------------------------------------- welcome.jpg
# Soft circles, then a stylised member card with a check badge, then text.
convert -size 1200x700 "gradient:${top}-${bottom}" \
  -fill "rgba(255,255,255,0.07)" \
  -draw "circle 1080,90 1080,390" \
  -draw "circle 120,660 120,900" \
  -fill "rgba(255,255,255,0.05)" \
  -draw "circle 1010,640 1010,820" \
  -draw "circle 150,40 150,200" \
  -fill "rgba(255,255,255,0.16)" -stroke "rgba(255,255,255,0.55)" -strokewidth 3 \
  -draw "translate 600,530 rotate -6 roundrectangle -170,-95 170,95 22,22" \
  -stroke none -fill "rgba(20,70,130,0.35)" \
  -draw "translate 600,530 rotate -6 rectangle -170,-58 170,-26" \
  -fill "rgba(255,255,255,0.85)" \
  -draw "translate 600,530 rotate -6 roundrectangle -140,0 -90,38 8,8" \
  -fill "rgba(255,255,255,0.55)" \
  -draw "translate 600,530 rotate -6 roundrectangle -60,8 120,20 6,6" \
  -draw "translate 600,530 rotate -6 roundrectangle -60,36 60,48 6,6" \
  -fill "$A" -stroke "#ffffff" -strokewidth 6 \
  -draw "circle 765,600 765,652" \
  -fill none -stroke "#ffffff" -strokewidth 12 \
  -draw "stroke-linecap round stroke-linejoin round polyline 741,601 759,620 791,584" \
  -stroke none -fill "rgba(255,255,255,0.8)" \
  -draw "circle 358,470 358,482" -draw "circle 320,520 320,528" \
  -draw "circle 850,440 850,450" -draw "circle 888,480 888,486" \
  -font "$font" -fill white -gravity center \
  -pointsize 64 -annotate +0-200 "$title" \
  -fill "rgba(255,255,255,0.9)" \
  -pointsize 28 -annotate +0-115 "会员登记 · 刷卡签到 · 积分兑换 · 短信提醒 · 统计报表" \
  -quality 85 "$here/welcome.jpg"

# ----------------------------------------------------------------- timg.jpg
# Neutral head and shoulders for members without a photo.
convert -size 240x300 xc:"#e9ebee" \
  -fill "#a4aab2" \
  -draw "circle 120,112 120,162" \
  -draw "ellipse 120,306 100,128 0,360" \
  -quality 90 "$here/timg.jpg"

# ------------------------------------------------------------ toolbar icons
# Each icon is drawn on a 256 px canvas as a rounded coloured tile with a
# white glyph and shrunk to 64 px, which keeps the edges smooth.
icon() {
  local name="$1" tile="$2"
  shift 2
  convert -size 256x256 xc:none \
    -fill "$tile" -draw "roundrectangle 8,8 247,247 52,52" \
    "$@" \
    -filter Lanczos -resize 64x64 -strip "PNG32:$icons/$name.png"
}

# Member categories: two stacked price tags.
c="#5468c8"
back="42,36 134,36 178,80 134,124 42,124"
front="66,112 162,112 208,158 162,204 66,204"
icon department "$c" \
  -fill "#bcc5f0" -stroke "#bcc5f0" -strokewidth 14 \
  -draw "stroke-linejoin round polygon $back" \
  -stroke none -fill "$c" -draw "circle 136,80 136,92" \
  -stroke "$c" -strokewidth 14 -fill "$W" \
  -draw "stroke-linejoin round polygon $front" \
  -stroke "$W" -strokewidth 14 \
  -draw "stroke-linejoin round polygon $front" \
  -stroke none -fill "$c" -draw "circle 164,158 164,172" \
  -fill "$A" -draw "roundrectangle 82,140 130,176 8,8"

# New member: person with a plus badge.
c="#2e9d5b"
icon addemp "$c" \
  -fill "$W" -draw "circle 112,92 112,134" \
  -draw "path 'M 40,210 C 40,160 72,142 112,142 C 152,142 184,160 184,210 Z'" \
  -fill "$A" -stroke "$c" -strokewidth 12 -draw "circle 182,178 182,226" \
  -stroke "$c" -strokewidth 16 \
  -draw "stroke-linecap round line 182,154 182,202" \
  -draw "stroke-linecap round line 158,178 206,178"

# Member information: person beside list lines.
c="#1e6fb8"
icon emplist "$c" \
  -fill "$W" -draw "circle 86,98 86,130" \
  -draw "path 'M 34,196 C 34,158 58,142 86,142 C 114,142 138,158 138,196 Z'" \
  -fill "$A" -draw "roundrectangle 154,76 218,96 10,10" \
  -fill "$W" -draw "roundrectangle 154,118 218,138 10,10" \
  -draw "roundrectangle 154,160 218,180 10,10"

# Sign-in: membership card with a check badge.
c="#139c94"
icon cardsign "$c" \
  -fill "$W" -draw "roundrectangle 34,62 206,176 16,16" \
  -fill "#0b6a64" -draw "rectangle 34,84 206,108" \
  -fill "$c" -draw "roundrectangle 54,128 110,140 6,6" \
  -draw "roundrectangle 54,150 90,160 5,5" \
  -fill "$A" -stroke "$c" -strokewidth 12 -draw "circle 180,178 180,228" \
  -fill none -stroke "#0b6a64" -strokewidth 16 \
  -draw "stroke-linecap round stroke-linejoin round polyline 158,180 174,196 202,164"

# Detail statistics: table sheet with a magnifier.
c="#8e5cc9"
icon signdetaillog "$c" \
  -fill "$W" -draw "roundrectangle 40,34 170,214 14,14" \
  -fill "$c" -draw "roundrectangle 60,58 150,80 5,5" \
  -draw "roundrectangle 60,98 150,108 5,5" \
  -draw "roundrectangle 60,124 150,134 5,5" \
  -draw "roundrectangle 60,150 112,160 5,5" \
  -draw "roundrectangle 60,176 104,186 5,5" \
  -fill "$c" -stroke "$c" -strokewidth 44 \
  -draw "circle 164,160 164,194" \
  -draw "stroke-linecap round line 190,186 218,214" \
  -fill "$W" -stroke "$A" -strokewidth 18 \
  -draw "circle 164,160 164,194" \
  -draw "stroke-linecap round line 192,188 216,212"

# Summary statistics: bar chart on a base line.
c="#f08a24"
icon signlog "$c" \
  -fill "$W" \
  -draw "roundrectangle 66,136 94,196 8,8" \
  -draw "roundrectangle 106,96 134,196 8,8" \
  -draw "roundrectangle 146,118 174,196 8,8" \
  -fill "$A" -draw "roundrectangle 186,60 214,196 8,8" \
  -fill "$W" -draw "roundrectangle 40,204 218,218 7,7" \
  -draw "roundrectangle 40,46 54,218 7,7"

# Gift catalogue: wrapped box with ribbon and bow.
c="#d2457f"
icon gift "$c" \
  -fill none -stroke "$A" -strokewidth 16 \
  -draw "ellipse 100,78 28,20 0,360" -draw "ellipse 156,78 28,20 0,360" \
  -stroke none -fill "$W" \
  -draw "roundrectangle 42,96 214,134 10,10" \
  -draw "roundrectangle 56,142 200,218 10,10" \
  -fill "$A" -draw "rectangle 114,96 142,218" \
  -draw "circle 128,86 128,100"

# Exchange statistics: gift box beside a small rising chart.
c="#6ea832"
icon exchanglog "$c" \
  -fill "$W" \
  -draw "roundrectangle 30,112 140,136 8,8" \
  -draw "roundrectangle 40,142 130,214 8,8" \
  -fill "$c" -draw "rectangle 76,112 94,214" \
  -fill none -stroke "$W" -strokewidth 10 \
  -draw "ellipse 70,98 16,12 0,360" -draw "ellipse 100,98 16,12 0,360" \
  -stroke none -fill "$A" \
  -draw "roundrectangle 152,160 172,214 6,6" \
  -draw "roundrectangle 184,130 204,214 6,6" \
  -fill none -stroke "$A" -strokewidth 14 \
  -draw "stroke-linecap round stroke-linejoin round polyline 140,110 170,80 190,96 216,62" \
  -stroke none -fill "$A" -draw "polygon 196,50 228,48 226,80"

# Today's reminders: bell with an alert dot.
c="#eea21b"
icon todayremind "$c" \
  -fill "$W" -draw "circle 124,50 124,64" \
  -draw "path 'M 60,178 C 78,160 80,140 80,116 C 80,84 100,62 124,62 C 148,62 168,84 168,116 C 168,140 170,160 188,178 Z'" \
  -draw "roundrectangle 50,170 198,190 10,10" \
  -draw "ellipse 124,200 22,18 0,180" \
  -fill "#e53935" -stroke "$c" -strokewidth 12 -draw "circle 186,70 186,104"

# Mass SMS: phone with several message bubbles.
c="#17a2d6"
icon smsmass "$c" \
  -fill "$W" -draw "roundrectangle 38,34 124,222 16,16" \
  -fill "#0e78a3" -draw "rectangle 50,58 112,186" \
  -fill "$W" -draw "circle 81,204 81,210" \
  -fill "$A" -stroke "$c" -strokewidth 10 \
  -draw "roundrectangle 104,54 220,112 24,24" \
  -stroke none -draw "polygon 128,106 152,106 118,132" \
  -fill "$W" -stroke "$c" -strokewidth 10 \
  -draw "roundrectangle 116,134 226,192 24,24" \
  -stroke none -draw "polygon 196,186 172,186 208,212" \
  -fill "$c" \
  -draw "circle 140,83 140,91" -draw "circle 162,83 162,91" -draw "circle 184,83 184,91" \
  -draw "circle 148,163 148,171" -draw "circle 171,163 171,171" -draw "circle 194,163 194,171"

# SMS log: message bubble with a clock badge.
c="#0b7fb0"
icon smslog "$c" \
  -fill "$W" -draw "roundrectangle 34,40 194,150 30,30" \
  -draw "polygon 64,140 104,140 58,186" \
  -fill "$c" -draw "roundrectangle 62,72 166,84 6,6" \
  -draw "roundrectangle 62,104 130,116 6,6" \
  -fill "$A" -stroke "$c" -strokewidth 12 -draw "circle 176,170 176,224" \
  -fill none -stroke "$c" -strokewidth 11 \
  -draw "stroke-linecap round stroke-linejoin round polyline 176,140 176,172 198,184"

# System parameters: large gear and a small gear.
# gear CX CY RADIUS HALF-WIDTH PAIRS: appends to "teeth" one bar per
# opposite pair of teeth, turned evenly around the centre.
teeth=()
gear() {
  local i
  for ((i = 0; i < $5; i++)); do
    teeth+=(-draw "translate $1,$2 rotate $((i * 180 / $5)) roundrectangle -$4,-$3 $4,$3 6,6")
  done
}
c="#607d8b"
teeth=(-fill "$W")
gear 108 140 86 17 4
teeth+=(-draw "circle 108,140 108,204" -fill "$c" -draw "circle 108,140 108,168" -fill "$A")
gear 188 70 44 10 3
icon sysset "$c" "${teeth[@]}" \
  -draw "circle 188,70 188,104" \
  -fill "$c" -draw "circle 188,70 188,84"

# Exit: power symbol.
c="#d64541"
icon close "$c" \
  -fill none -stroke "$W" -strokewidth 24 \
  -draw "stroke-linecap round ellipse 128,136 70,70 -55,235" \
  -draw "stroke-linecap round line 128,46 128,130"
