#!/bin/sh
# Draws the source image of the start picture: 360 by 200 pixels, set (white) pixels take the
# logo colour on the screen. Needs ImageMagick, fonts-dejavu-core and fonts-tlwg-kinnari-ttf.
#   sh data/draw-logo.sh data/logo.png
set -e
out=${1:-data/logo.png}
thai=/usr/share/fonts/truetype/tlwg/Kinnari-Bold.ttf
latin=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
convert -size 360x200 xc:black +antialias \
  -fill none -stroke white -strokewidth 2 -draw "rectangle 3,3 356,196" \
  -strokewidth 1 -draw "rectangle 7,7 352,192" \
  -stroke white -fill white \
  -draw "polygon 180,68 122,58 122,18 128,18 128,14 180,24 232,14 232,18 238,18 238,58" \
  -fill black \
  -draw "polygon 180,62 128,52 128,14 180,24" -draw "polygon 180,62 232,52 232,14 180,24" \
  -fill none -stroke white \
  -draw "line 136,26 172,33" -draw "line 136,33 172,40" -draw "line 136,40 172,47" \
  -draw "line 136,47 160,51" \
  -draw "line 188,33 224,26" -draw "line 188,40 224,33" -draw "line 188,47 224,40" \
  -draw "line 188,54 212,50" \
  -draw "line 180,24 180,66" \
  -stroke none -fill white \
  -font "$latin" -pointsize 46 -gravity north -annotate +0+66 "bilex" \
  -font "$thai" -pointsize 34 -gravity north -annotate +0+114 "พจนานุกรม" \
  -font "$thai" -pointsize 24 -gravity north -annotate +0+153 "อังกฤษ - ไทย" \
  -threshold 50% -type bilevel "$out"
