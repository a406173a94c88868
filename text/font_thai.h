// The Thai half of the font: the consonants and vowels that stand on the line (161-214) and the
// marks over and under the cell before them (92, 205, 215-228, 235). Every consonant stands on
// the base line (row 11) with its x-height at row 3, drawn with one-pixel strokes, six or seven
// columns wide; the wide ones (ฆ ซ ฏ ฐ ฑ น ษ ห) use column 0 as well.
// Every pixel belongs to a stroke: stems are straight from end to end, a bowl is open where the
// letter is open, a head (the loop the pen starts from) is one small loop or knot, and a tail
// leans out. Where a stroke changes place by one pixel it is a letter's own notch or wave (the
// roof of ต, the top of ฆ, the wave of ๆ); tests/test_text_font.cpp keeps it that way.
// A letter is read by its head and its joints, so each head sits where the letter has it: at the
// top left of บ ป ผ ฝ พ ฟ ย ข ช ซ ษ ท ห น ฬ ฑ (a knot, a hook or a small ring), at the bottom left
// of ด ต ถ ภ ฤ ล ม ฆ ญ ณ ฌ ฒ ฎ ฏ, inside the bowl of ค ศ (high) and จ ฉ อ ฮ (middle), at the top
// of the right stem of ง and at the foot of the right stem of ว ร น.
// ม and ฆ keep their loop off the flat of the line, so that ม is not บ; จ and ง meet the stem's
// foot on a diagonal; ห carries a second head on its right stroke; ซ is ช with a spike between
// its head and its stem. Round-topped letters (ค ด ถ อ) have a pointed dome, which tells them
// from the notched roof of ต, whose head sends a short hooked stroke up into the bowl. ผ and ฝ
// have a low middle point at row 8; in พ and ฟ the middle rises from the two inner feet to one
// peak at the top of the body. ษ is บ with a ring head and a small loop inside its right stem; ฒ
// has the crown and bottom-left ring of its family and a loop where its middle stem meets the
// right one; ฐ is ร's curve with a wave under the line; ฎ and ฏ share their foot, and differ by
// the round and the notched roof.
// The tall stems of ฝ ฟ reach up to row 1, with a short flag to the left, and that of ป, the
// commonest, straight up to row 0, from a stem that stops at row 3 or 4 in บ ผ พ; the tails of ช
// ซ ศ ส ฮ rise from the stem in rows 1-2, a step out to the right; the tops of ใ ไ reach row 0 and that of โ row 1, and the feet of ญ ฎ ฏ ฐ ฤ go
// below the base line into rows 12-13. Letters that differ by one stroke share everything else:
// ฤ is ถ with a foot, ศ is ค and ส is ล with a tail, ป ฝ ฟ are บ ผ พ with a tall stem.
// เ is a stem with a loop at its foot; แ is two of them, side by side and apart; ๆ keeps its wave
// (its head, a dip, a shoulder) and so is not ฯ, whose head runs straight into its arch.
// Upper marks sit on rows -4 to -1, over the right half of the letter where a reader looks for
// them; a tone mark after an upper vowel or ำ is raised five rows by the dispatcher and lands on
// rows -9 to -6. ิ is an open arc on a flat foot; ี adds a stub on the right, ื two stubs a
// column apart, and ึ ends its arc in a small loop. ั is a small bowl whose left end hooks over
// into its head and whose right end rises; ้ is an open hook; ํ and the circle of ำ are the same
// small ring; ุ is a stem under a knot and ู the same with a foot that turns up to the right; ่
// thickens at its foot and ๋ is a thin cross.
// Judged at 1x and 2x in words and running text beside two faces made for screens, Debian's
// thai8x13 (an 8-row body) and TlwgMono drawn one bit deep at the same 9-row body:
// - The bodies are as tall as TlwgMono's and a row taller than thai8x13's, and the letters keep
//   thai8x13's rhythm: one-pixel strokes, two blank columns between letters, even colour along
//   the line. At 1x a line reads as Thai and not as a row of blots; TlwgMono at 1-bit is wider
//   and its heads come out uneven, some of them a single pixel.
// - Heads: a ring where the letter is round at that corner (ข ช ซ ผ ฝ ย น ห ษ ด ต ฒ อ), a knot
//   where it is small (ถ ฤ ณ and the marks ุ ู), a hook where a ring would crowd a stem (บ ป ม
//   พ ฟ ท ญ ฬ); rings have their corners cut, as a pen draws them. thai8x13 uses knots almost
//   everywhere, which reads well at 2x but fills in at 1x.
// - ก ค ง จ ฉ ด ต ถ ภ ว อ: pointed or rounded domes, open where the letter is open; ต is told
//   from ถ and ด by its notch and by the stroke its head sends up into the bowl, as in print.
// - ข ช ซ: ซ is ช with a spike between head and stem, as the serration of print; the tails of ช
//   ซ ศ ส ฮ rise a step out to the right, as thai8x13's do.
// - ผ ฝ พ ฟ: ผ ฝ keep the low point of the middle at row 8, พ ฟ carry it to the top as one
//   peak over two legs, the shape print has; TlwgMono and thai8x13 tell them apart the same way.
//   OCR still takes some พ for ผ (the tuning search asks for a cross-bar, the "A" that a reader
//   takes for noise, and it is not drawn).
// - The rare ฎ ฏ ฐ ฑ ฒ ฬ are drawn with all their strokes and their counters open at 1x; their
//   feet and crowns are as thai8x13 draws them, one pixel lighter.
// - Marks: the upper vowels are open arcs on a flat foot like thai8x13's, ั keeps a hooked head
//   and sits to the right where OCR and the eye both look for it, ๋ is a plain cross, ํ a small
//   ring; the tone marks are placed over the right half of the letter, which at 2x reads closer
//   to print than thai8x13's centred marks.
#pragma once
#include "text/font_picture.h"

// The tone mark ้, on its own and raised over ั in ั้. It reaches into the next cell.
constexpr const char* kMaiTho = R"(
    ...#.....
    ....#...#
    ....##.#.
    ....#.#..
)";

constexpr GlyphPicture kThaiGlyphs[] = {
    // ก
    own(161, R"(
        ........
        ........
        ........
        ...###..
        ..##..#.
        .##...#.
        .##...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ........
        ........
    )"),
    // ข
    own(162, R"(
        ........
        ........
        ........
        .###..#.
        .#.#..#.
        .####.#.
        ...#..#.
        ...#..#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..####..
        ........
        ........
    )"),
    // ค
    own(163, R"(
        ........
        ........
        ........
        ...##...
        ..#..#..
        .#....#.
        .#.##.#.
        .##.#.#.
        .#....#.
        .#....#.
        .#....#.
        .#....#.
        ........
        ........
    )"),
    // ฆ
    own(164, R"(
        ........
        ........
        ........
        ###.#..#
        #.##.#.#
        ###....#
        ...#...#
        ..#....#
        .###...#
        .#.#####
        .###...#
        .......#
        ........
        ........
    )"),
    // ง
    own(165, R"(
        ........
        ........
        ........
        ....##..
        ....#.#.
        .....##.
        .#....#.
        ..#...#.
        ...#..#.
        ....#.#.
        .....##.
        ......#.
        ........
        ........
    )"),
    // จ
    own(166, R"(
        ........
        ........
        ........
        ...##...
        ..#..#..
        .#....#.
        .#....#.
        ..##..#.
        ..##..#.
        ....#.#.
        .....##.
        ......#.
        ........
        ........
    )"),
    // ฉ
    own(167, R"(
        ........
        ........
        ........
        ...##...
        ..#..#..
        .#....#.
        .#....#.
        ..##..#.
        ..##..#.
        ...#..#.
        ...#.###
        ...##..#
        ........
        ........
    )"),
    // ช
    own(168, R"(
        ........
        .......#
        ......##
        ..##..#.
        .#.#..#.
        .####.#.
        ....#.#.
        ...#..#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..####..
        ........
        ........
    )"),
    // ซ
    own(169, R"(
        ........
        .......#
        ......##
        ##..#.#.
        #.###.#.
        ##.#..#.
        ...#..#.
        ...#..#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#####.
        ........
        ........
    )"),
    // ฌ
    own(170, R"(
        ........
        ........
        ........
        ..##...#
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#..#
        .###.#.#
        .#.#.#.#
        .###..##
        ........
        ........
    )"),
    // ญ
    own(171, R"(
        ........
        ........
        ........
        ..##...#
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#..#
        ..#.#..#
        .##..###
        ....###.
        ....#.#.
    )"),
    // ฎ
    own(172, R"(
        ........
        ........
        ........
        ....###.
        ...#...#
        ..##...#
        ...#...#
        ...#...#
        ...#...#
        .###...#
        .#.#...#
        ..##...#
        ...#.#.#
        ....#.#.
    )"),
    // ฏ
    own(173, R"(
        ........
        ........
        ........
        ...#..#.
        ..#.##.#
        .##....#
        ..#....#
        ..#....#
        ..#....#
        ###....#
        #.#....#
        ###....#
        ...#.#..
        ....#.##
    )"),
    // ฐ
    own(174, R"(
        ........
        ........
        ........
        .######.
        ##......
        ..###...
        .....##.
        ......#.
        ...##.#.
        ..#..##.
        ...##.#.
        ........
        .##..##.
        #..##..#
    )"),
    // ฑ
    own(175, R"(
        ........
        ........
        ........
        .#....#.
        #.#..#.#
        .#.#.#.#
        ...##..#
        ...#...#
        ...#...#
        ...#...#
        ...#...#
        ...#...#
        ........
        ........
    )"),
    // ฒ
    own(176, R"(
        ........
        ........
        ........
        ..#.#..#
        .#####.#
        .#...#.#
        .#...#.#
        .#...#.#
        .#...#.#
        .##..#.#
        .#.#.###
        ..#..#.#
        ........
        ........
    )"),
    // ณ
    own(177, R"(
        ........
        ........
        ........
        ..##....
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#..#
        .##.#..#
        .##.#.##
        .....#.#
        ........
        ........
    )"),
    // ด
    own(178, R"(
        ........
        ........
        ........
        ...##...
        ..#..#..
        .#....#.
        .#..#.#.
        .#..#.#.
        .#.#..#.
        .###..#.
        .#.#..#.
        .##...#.
        ........
        ........
    )"),
    // ต
    own(179, R"(
        ........
        ........
        ........
        ..##.##.
        .#..#..#
        .#.....#
        .#.##..#
        .#..#..#
        .#..#..#
        .###...#
        .#.#...#
        .##....#
        ........
        ........
    )"),
    // ถ
    own(180, R"(
        ........
        ........
        ........
        ....#...
        ..##.#..
        .#....#.
        .#....#.
        .#....#.
        .#....#.
        .#....#.
        .##...#.
        .##...#.
        ........
        ........
    )"),
    // ท
    own(181, R"(
        ........
        ........
        ........
        .##..##.
        .##.#.#.
        ..##..#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ........
        ........
    )"),
    // ธ
    own(182, R"(
        ........
        ........
        ........
        ..######
        .#......
        .#.###..
        .#....#.
        .#....#.
        .#....#.
        .#....#.
        .#....#.
        .######.
        ........
        ........
    )"),
    // น
    own(183, R"(
        ........
        ........
        ........
        .##..#..
        #.#..#..
        .##..#..
        ..#..#..
        ..#.##..
        ..##.#..
        ..#..#..
        ..#..#.#
        ..#...#.
        ........
        ........
    )"),
    // บ
    own(184, R"(
        ........
        ........
        ........
        .##...#.
        ..#...#.
        .##...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#####.
        ........
        ........
    )"),
    // ป
    whole(185, 184, R"(
        ......#.
        ......#.
        ......#.
        .##...#.
        ..#...#.
        .##...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#####.
        ........
        ........
    )"),
    // ผ
    own(186, R"(
        ........
        ........
        ........
        .###...#
        .#.#...#
        .###...#
        .#.....#
        .#.....#
        .#..#..#
        .#.#.#.#
        .#.#.#.#
        ..#...#.
        ........
        ........
    )"),
    // ฝ
    whole(187, 186, R"(
        ........
        .......#
        ......##
        .###...#
        .#.#...#
        .###...#
        .#.....#
        .#.....#
        .#..#..#
        .#.#.#.#
        .#.#.#.#
        ..#...#.
        ........
        ........
    )"),
    // พ
    own(188, R"(
        ........
        ........
        ........
        .#..#...
        .##.#..#
        .#.#.#.#
        .#.#.#.#
        .#.#.#.#
        .#.#.#.#
        .#.#.#.#
        .#.#.#.#
        ..#...#.
        ........
        ........
    )"),
    // ฟ
    whole(189, 188, R"(
        ........
        .......#
        ......##
        .#..#..#
        .##.#..#
        .#.#.#.#
        .#.#.#.#
        .#.#.#.#
        .#.#.#.#
        .#.#.#.#
        .#.#.#.#
        ..#...#.
        ........
        ........
    )"),
    // ภ
    own(190, R"(
        ........
        ........
        ........
        ....###.
        ...#..#.
        ..##...#
        ...#...#
        ...#...#
        ...#...#
        ..##...#
        .#.#...#
        .##....#
        ........
        ........
    )"),
    // ม
    own(191, R"(
        ........
        ........
        ........
        .##...#.
        ..#...#.
        ..#...#.
        ..#...#.
        ..#...#.
        .###..#.
        .#.####.
        .###..#.
        ......#.
        ........
        ........
    )"),
    // ย
    own(192, R"(
        ........
        ........
        ........
        ..##..#.
        .#.#..#.
        .###..#.
        .#....#.
        .#....#.
        .##...#.
        .#.#..#.
        .#..#.#.
        .#####..
        ........
        ........
    )"),
    // ร
    own(193, R"(
        ........
        ........
        ........
        ..#####.
        .#......
        .####...
        ....##..
        ......#.
        ......#.
        .....##.
        ....#.#.
        ....##..
        ........
        ........
    )"),
    // ฤ
    whole(194, 180, R"(
        ........
        ........
        ........
        ...##...
        ..##.#..
        .#....#.
        .#....#.
        .#....#.
        .#....#.
        .#....#.
        .##...#.
        .##...#.
        .....##.
        ......#.
    )"),
    // ล
    own(195, R"(
        ........
        ........
        ........
        ...##...
        .##..#..
        ......#.
        ..###.#.
        .#...##.
        .#....#.
        .###..#.
        .#.#..#.
        .##...#.
        ........
        ........
    )"),
    // ว
    own(196, R"(
        ........
        ........
        ........
        ..####..
        .##...#.
        ......#.
        ......#.
        ......#.
        ......#.
        ......#.
        ....#.#.
        ....##..
        ........
        ........
    )"),
    // ศ
    whole(197, 163, R"(
        ........
        .......#
        ......##
        ...##.#.
        ..#..##.
        .#....#.
        .#.##.#.
        .##.#.#.
        .#....#.
        .#....#.
        .#....#.
        .#....#.
        ........
        ........
    )"),
    // ษ
    own(198, R"(
        ........
        ........
        ........
        .#.....#
        #.#....#
        ###....#
        ..#..#.#
        ..#.#.##
        ..#..#.#
        ..#....#
        ..#....#
        ..#####.
        ........
        ........
    )"),
    // ส
    whole(199, 195, R"(
        ........
        .......#
        ......##
        ...##.#.
        .##..##.
        ......#.
        ..###.#.
        .#...##.
        .#....#.
        .###..#.
        .#.#..#.
        .##...#.
        ........
        ........
    )"),
    // ห
    own(200, R"(
        ........
        ........
        ........
        .#....##
        #.#..#.#
        .##..###
        ..#....#
        ..#...##
        ..#..#.#
        ..#.#..#
        ..##...#
        ..#....#
        ........
        ........
    )"),
    // ฬ
    own(201, R"(
        ........
        .....##.
        ....#..#
        .##.#..#
        ..#.#..#
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#..#
        .#..#.##
        ..####..
        ........
        ........
    )"),
    // อ
    own(202, R"(
        ........
        ........
        ........
        ...##...
        ..#..#..
        .#....#.
        .##...#.
        .#.#..#.
        .##...#.
        .#....#.
        .#....#.
        ..####..
        ........
        ........
    )"),
    // ฮ
    own(203, R"(
        ........
        .......#
        ......##
        ...##.#.
        ..#..##.
        .#....#.
        .##...#.
        .#.#..#.
        .###..#.
        .#....#.
        .#....#.
        ..####..
        ........
        ........
    )"),
    // ะ
    own(204, R"(
        ........
        ........
        ........
        ..##..#.
        .#..#.#.
        .#.#.#..
        ..###...
        ........
        ..##..#.
        .#..#.#.
        .#.#.#..
        ..###...
        ........
        ........
    )"),
    // า
    own(206, R"(
        ........
        ........
        ........
        ...####.
        ..#....#
        .......#
        .......#
        .......#
        .......#
        .......#
        .......#
        .......#
        ........
        ........
    )"),
    // ำ: า with the circle of ํ over the letter before it
    whole(207, 206, R"(
        .##..........
        #..#.........
        #..#.........
        .##..........
        .............
        .............
        ........####.
        .......#...##
        ............#
        ............#
        ............#
        ............#
        ............#
        ............#
        ............#
    )",
          -3, -5),
    // เ
    own(208, R"(
        ........
        ........
        ........
        .#......
        .#......
        .#......
        .#......
        .#......
        .#......
        .##.....
        .#.#....
        .###....
        ........
        ........
    )"),
    // แ
    own(209, R"(
        ........
        ........
        ........
        .#...#..
        .#...#..
        .#...#..
        .#...#..
        .#...#..
        .#...#..
        .##..##.
        .#.#.#.#
        .###.###
        ........
        ........
    )"),
    // โ
    own(210, R"(
        ........
        ..####..
        .#......
        .###....
        ....#...
        ....#...
        ....#...
        ....#...
        ....#...
        ....###.
        ....#.#.
        .....#..
        ........
        ........
    )"),
    // ใ
    own(211, R"(
        ..###...
        .#...#..
        .#.#.#..
        .##..#..
        ....#...
        ....#...
        ....#...
        ....#...
        ....#...
        ....##..
        ....#.#.
        .....##.
        ........
        ........
    )"),
    // ไ
    own(212, R"(
        .#..##..
        .#.#..#.
        ..#...#.
        .....#..
        ....#...
        ....#...
        ....#...
        ....#...
        ....#...
        ....###.
        ....#.#.
        .....##.
        ........
        ........
    )"),
    // ๆ
    own(213, R"(
        ........
        ........
        ........
        .##.##..
        .#.#..#.
        .##...#.
        ......#.
        ......#.
        ......#.
        ......#.
        ......#.
        .....#..
        ........
        ........
    )"),
    // ฯ
    own(214, R"(
        ........
        ........
        ........
        .###.##.
        .#.##..#
        .###...#
        .......#
        .......#
        .......#
        .......#
        .......#
        .......#
        ........
        ........
    )"),
    // the underline, one row that joins its neighbours
    own(92, R"(
        #########
    )",
        14),
    // ฺ
    own(205, R"(
        .....##.
        .....##.
    )",
        13),
    // ุ
    own(215, R"(
        .....##.
        .....##.
        ......#.
        ......#.
        ......#.
    )",
        13),
    // ู
    own(216, R"(
        ...##...
        ...##..#
        ....#..#
        .....#.#
        .....##.
    )",
        13),
    // ิ
    own(217, R"(
        ........
        ...##...
        ..#..#..
        .######.
    )",
        -4),
    // ี
    whole(218, 217, R"(
        .......#
        ...##..#
        ..#..#.#
        .#######
    )",
          -4),
    // ึ
    own(219, R"(
        .....##.
        ...###.#
        ..#...#.
        .#######
    )",
        -4),
    // ื
    own(220, R"(
        .....#.#
        ..##.#.#
        .#..##.#
        .#######
    )",
        -4),
    // ั
    own(221, R"(
        ........
        .......#
        ...##..#
        ....###.
    )",
        -4),
    // ํ
    own(222, R"(
        ....##..
        ...#..#.
        ...#..#.
        ....##..
    )",
        -3),
    // ็
    own(223, R"(
        .......#
        ......##
        ...###.#
        ..#...##
        ..#..#.#
        ...##...
    )",
        -6),
    // ่
    own(224, R"(
        .......#
        .......#
        ......##
        ......##
    )",
        -4),
    // ๊
    own(226, R"(
        .......#
        .......#
        ...##.##
        ..##.##.
    )",
        -4),
    // ๋
    own(227, R"(
        .......#.
        .......#.
        .....####
        .......#.
        .......#.
    )",
        -4),
    // ์
    own(228, R"(
        ........
        ....##.#
        ...##.#.
        ...#....
    )",
        -4),
    own(225, kMaiTho, -4),  // ้
    // ั้: the tone mark stands raised over ั, where it would go after an upper vowel.
    adds(235, 221, {kMaiTho, 0, -9}),
};
