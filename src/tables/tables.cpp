// Building the lookup tables: the angle tables from their written-out values,
// the glyph masks by printing each character through the BIOS and reading its
// cell back.
#include "tables/tables.h"

#include <algorithm>
#include <iterator>

#include "console/console.h"

namespace tables {

namespace {

// sin and cos of (2 i) pi / 256 for the program's pi, the float 3.141593
// (3.14159298...), not the float nearest pi: the angle worked out in double
// precision, its sine and cosine correctly rounded to double (exact_math::Sin and
// exact_math::Cos) and then to float. Written out here, since working out 512
// correctly rounded values took start-up a fifth of a millisecond; the
// tests work them out again and compare every bit.
constexpr float kSines[256] = {
    0x0p+0f,         0x1.921562p-6f,  0x1.91f662p-5f,  0x1.2d520cp-4f,   0x1.917a6ep-4f,
    0x1.f564e8p-4f,  0x1.2c8108p-3f,  0x1.5e2146p-3f,  0x1.8f8b86p-3f,   0x1.c0b82ap-3f,
    0x1.f19f9cp-3f,  0x1.111d28p-2f,  0x1.294064p-2f,  0x1.4135ccp-2f,   0x1.58f9aap-2f,
    0x1.708856p-2f,  0x1.87de2cp-2f,  0x1.9ef796p-2f,  0x1.b5d104p-2f,   0x1.cc66ecp-2f,
    0x1.e2b5d6p-2f,  0x1.f8ba5p-2f,   0x1.07387cp-1f,  0x1.11eb36p-1f,   0x1.1c73b6p-1f,
    0x1.26d056p-1f,  0x1.30ff82p-1f,  0x1.3affa4p-1f,  0x1.44cf34p-1f,   0x1.4e6caep-1f,
    0x1.57d696p-1f,  0x1.610b78p-1f,  0x1.6a09e8p-1f,  0x1.72d086p-1f,   0x1.7b5df4p-1f,
    0x1.83b0e2p-1f,  0x1.8bc808p-1f,  0x1.93a226p-1f,  0x1.9b3e06p-1f,   0x1.a29a7cp-1f,
    0x1.a9b664p-1f,  0x1.b090a8p-1f,  0x1.b72836p-1f,  0x1.bd7c0cp-1f,   0x1.c38b3p-1f,
    0x1.c954b4p-1f,  0x1.ced7bp-1f,   0x1.d4134ep-1f,  0x1.d906bep-1f,   0x1.ddb13cp-1f,
    0x1.e21212p-1f,  0x1.e6289p-1f,   0x1.e9f416p-1f,  0x1.ed741p-1f,    0x1.f0a7fp-1f,
    0x1.f38f3cp-1f,  0x1.f6297ep-1f,  0x1.f8765p-1f,   0x1.fa7558p-1f,   0x1.fc2648p-1f,
    0x1.fd88dap-1f,  0x1.fe9cdcp-1f,  0x1.ff621ep-1f,  0x1.ffd886p-1f,   0x1p+0f,
    0x1.ffd886p-1f,  0x1.ff621ep-1f,  0x1.fe9cdap-1f,  0x1.fd88dap-1f,   0x1.fc2646p-1f,
    0x1.fa7558p-1f,  0x1.f8764ep-1f,  0x1.f6297cp-1f,  0x1.f38f3ap-1f,   0x1.f0a7eep-1f,
    0x1.ed740cp-1f,  0x1.e9f414p-1f,  0x1.e6288cp-1f,  0x1.e2120ep-1f,   0x1.ddb138p-1f,
    0x1.d906bap-1f,  0x1.d4134ap-1f,  0x1.ced7acp-1f,  0x1.c954aep-1f,   0x1.c38b2cp-1f,
    0x1.bd7c08p-1f,  0x1.b7283p-1f,   0x1.b090a2p-1f,  0x1.a9b65ep-1f,   0x1.a29a76p-1f,
    0x1.9b3ep-1f,    0x1.93a22p-1f,   0x1.8bc802p-1f,  0x1.83b0dcp-1f,   0x1.7b5decp-1f,
    0x1.72d07ep-1f,  0x1.6a09ep-1f,   0x1.610b7p-1f,   0x1.57d68ep-1f,   0x1.4e6ca6p-1f,
    0x1.44cf2cp-1f,  0x1.3aff9cp-1f,  0x1.30ff78p-1f,  0x1.26d04ep-1f,   0x1.1c73acp-1f,
    0x1.11eb2ep-1f,  0x1.073872p-1f,  0x1.f8ba3ep-2f,  0x1.e2b5c4p-2f,   0x1.cc66d8p-2f,
    0x1.b5d0fp-2f,   0x1.9ef782p-2f,  0x1.87de18p-2f,  0x1.708842p-2f,   0x1.58f996p-2f,
    0x1.4135b6p-2f,  0x1.29405p-2f,   0x1.111d12p-2f,  0x1.f19f7p-3f,    0x1.c0b7fep-3f,
    0x1.8f8b5cp-3f,  0x1.5e211cp-3f,  0x1.2c80dep-3f,  0x1.f56492p-4f,   0x1.917a18p-4f,
    0x1.2d51b4p-4f,  0x1.91f5b4p-5f,  0x1.921404p-6f,  -0x1.5dde98p-22f, -0x1.9216cp-6f,
    -0x1.91f71p-5f,  -0x1.2d5262p-4f, -0x1.917ac6p-4f, -0x1.f5654p-4f,   -0x1.2c8134p-3f,
    -0x1.5e2172p-3f, -0x1.8f8bb2p-3f, -0x1.c0b854p-3f, -0x1.f19fc6p-3f,  -0x1.111d3ep-2f,
    -0x1.29407ap-2f, -0x1.4135ep-2f,  -0x1.58f9bep-2f, -0x1.70886ap-2f,  -0x1.87de42p-2f,
    -0x1.9ef7aap-2f, -0x1.b5d118p-2f, -0x1.cc67p-2f,   -0x1.e2b5eap-2f,  -0x1.f8ba64p-2f,
    -0x1.073884p-1f, -0x1.11eb4p-1f,  -0x1.1c73bep-1f, -0x1.26d06p-1f,   -0x1.30ff8ap-1f,
    -0x1.3affaep-1f, -0x1.44cf3cp-1f, -0x1.4e6cb6p-1f, -0x1.57d69ep-1f,  -0x1.610b8p-1f,
    -0x1.6a09fp-1f,  -0x1.72d08cp-1f, -0x1.7b5dfcp-1f, -0x1.83b0eap-1f,  -0x1.8bc81p-1f,
    -0x1.93a22ep-1f, -0x1.9b3e0cp-1f, -0x1.a29a82p-1f, -0x1.a9b66ap-1f,  -0x1.b090aep-1f,
    -0x1.b7283cp-1f, -0x1.bd7c12p-1f, -0x1.c38b36p-1f, -0x1.c954b8p-1f,  -0x1.ced7b6p-1f,
    -0x1.d41354p-1f, -0x1.d906c2p-1f, -0x1.ddb14p-1f,  -0x1.e21216p-1f,  -0x1.e62894p-1f,
    -0x1.e9f41ap-1f, -0x1.ed7412p-1f, -0x1.f0a7f4p-1f, -0x1.f38f3ep-1f,  -0x1.f6298p-1f,
    -0x1.f87652p-1f, -0x1.fa755ap-1f, -0x1.fc264ap-1f, -0x1.fd88dcp-1f,  -0x1.fe9cdcp-1f,
    -0x1.ff622p-1f,  -0x1.ffd886p-1f, -0x1p+0f,        -0x1.ffd886p-1f,  -0x1.ff621ep-1f,
    -0x1.fe9cdap-1f, -0x1.fd88d8p-1f, -0x1.fc2644p-1f, -0x1.fa7556p-1f,  -0x1.f8764cp-1f,
    -0x1.f6297ap-1f, -0x1.f38f38p-1f, -0x1.f0a7ecp-1f, -0x1.ed740ap-1f,  -0x1.e9f41p-1f,
    -0x1.e6288ap-1f, -0x1.e2120ap-1f, -0x1.ddb136p-1f, -0x1.d906b6p-1f,  -0x1.d41346p-1f,
    -0x1.ced7a8p-1f, -0x1.c954aap-1f, -0x1.c38b26p-1f, -0x1.bd7c02p-1f,  -0x1.b7282ap-1f,
    -0x1.b0909cp-1f, -0x1.a9b658p-1f, -0x1.a29a7p-1f,  -0x1.9b3dfap-1f,  -0x1.93a21ap-1f,
    -0x1.8bc7fap-1f, -0x1.83b0d4p-1f, -0x1.7b5de6p-1f, -0x1.72d076p-1f,  -0x1.6a09d8p-1f,
    -0x1.610b68p-1f, -0x1.57d684p-1f, -0x1.4e6c9ep-1f, -0x1.44cf24p-1f,  -0x1.3aff94p-1f,
    -0x1.30ff7p-1f,  -0x1.26d044p-1f, -0x1.1c73a4p-1f, -0x1.11eb24p-1f,  -0x1.073868p-1f,
    -0x1.f8ba2ap-2f, -0x1.e2b5bp-2f,  -0x1.cc66c6p-2f, -0x1.b5d0dcp-2f,  -0x1.9ef76ep-2f,
    -0x1.87de04p-2f, -0x1.70882cp-2f, -0x1.58f98p-2f,  -0x1.4135a2p-2f,  -0x1.29403cp-2f,
    -0x1.111cfep-2f, -0x1.f19f46p-3f, -0x1.c0b7d4p-3f, -0x1.8f8b3p-3f,   -0x1.5e20fp-3f,
    -0x1.2c80b2p-3f, -0x1.f5643cp-4f, -0x1.9179cp-4f,  -0x1.2d515cp-4f,  -0x1.91f504p-5f,
    -0x1.9212a6p-6f,
};
// Entry i is the cosine for the same angle as entry i of kSines, so one index serves both tables:
// a step is 1/256 of a turn, or 1.40625 degrees, and entry 64 is a quarter turn. Because the pi
// used is slightly too large, that entry is about -1.6e-7 instead of 0, and entry 192 is about
// 4.9e-7. These small residues belong to the table and must not be tidied to zero. The hexadecimal
// form states each float exactly, so no decimal conversion can shift a last bit. A list cut short
// would still compile, with zeros filling the end.
constexpr float kCosines[256] = {
    0x1p+0f,         0x1.ffd886p-1f,  0x1.ff621ep-1f,  0x1.fe9cdap-1f,  0x1.fd88dap-1f,
    0x1.fc2648p-1f,  0x1.fa7558p-1f,  0x1.f8765p-1f,   0x1.f6297cp-1f,  0x1.f38f3ap-1f,
    0x1.f0a7fp-1f,   0x1.ed740ep-1f,  0x1.e9f416p-1f,  0x1.e6288ep-1f,  0x1.e2121p-1f,
    0x1.ddb13ap-1f,  0x1.d906bcp-1f,  0x1.d4134cp-1f,  0x1.ced7aep-1f,  0x1.c954b2p-1f,
    0x1.c38b2ep-1f,  0x1.bd7c0ap-1f,  0x1.b72834p-1f,  0x1.b090a4p-1f,  0x1.a9b662p-1f,
    0x1.a29a78p-1f,  0x1.9b3e04p-1f,  0x1.93a224p-1f,  0x1.8bc806p-1f,  0x1.83b0ep-1f,
    0x1.7b5dfp-1f,   0x1.72d082p-1f,  0x1.6a09e4p-1f,  0x1.610b74p-1f,  0x1.57d692p-1f,
    0x1.4e6caap-1f,  0x1.44cf3p-1f,   0x1.3affap-1f,   0x1.30ff7ep-1f,  0x1.26d052p-1f,
    0x1.1c73bp-1f,   0x1.11eb32p-1f,  0x1.073876p-1f,  0x1.f8ba48p-2f,  0x1.e2b5ccp-2f,
    0x1.cc66e2p-2f,  0x1.b5d0fap-2f,  0x1.9ef78cp-2f,  0x1.87de22p-2f,  0x1.70884cp-2f,
    0x1.58f9ap-2f,   0x1.4135cp-2f,   0x1.29405ap-2f,  0x1.111d1ep-2f,  0x1.f19f86p-3f,
    0x1.c0b814p-3f,  0x1.8f8b72p-3f,  0x1.5e2132p-3f,  0x1.2c80f4p-3f,  0x1.f564bep-4f,
    0x1.917a42p-4f,  0x1.2d51ep-4f,   0x1.91f60ap-5f,  0x1.9214b4p-6f,  -0x1.5dde98p-23f,
    -0x1.921612p-6f, -0x1.91f6bap-5f, -0x1.2d5236p-4f, -0x1.917a9ap-4f, -0x1.f56514p-4f,
    -0x1.2c811ep-3f, -0x1.5e215cp-3f, -0x1.8f8b9cp-3f, -0x1.c0b83ep-3f, -0x1.f19fbp-3f,
    -0x1.111d32p-2f, -0x1.29407p-2f,  -0x1.4135d6p-2f, -0x1.58f9b4p-2f, -0x1.70886p-2f,
    -0x1.87de38p-2f, -0x1.9ef7ap-2f,  -0x1.b5d10ep-2f, -0x1.cc66f6p-2f, -0x1.e2b5ep-2f,
    -0x1.f8ba5ap-2f, -0x1.07388p-1f,  -0x1.11eb3cp-1f, -0x1.1c73bap-1f, -0x1.26d05cp-1f,
    -0x1.30ff86p-1f, -0x1.3affa8p-1f, -0x1.44cf38p-1f, -0x1.4e6cb2p-1f, -0x1.57d69ap-1f,
    -0x1.610b7cp-1f, -0x1.6a09ecp-1f, -0x1.72d08ap-1f, -0x1.7b5df8p-1f, -0x1.83b0e6p-1f,
    -0x1.8bc80cp-1f, -0x1.93a22ap-1f, -0x1.9b3e0ap-1f, -0x1.a29a8p-1f,  -0x1.a9b668p-1f,
    -0x1.b090aap-1f, -0x1.b72838p-1f, -0x1.bd7c1p-1f,  -0x1.c38b34p-1f, -0x1.c954b6p-1f,
    -0x1.ced7b4p-1f, -0x1.d4135p-1f,  -0x1.d906cp-1f,  -0x1.ddb13ep-1f, -0x1.e21214p-1f,
    -0x1.e62892p-1f, -0x1.e9f418p-1f, -0x1.ed7412p-1f, -0x1.f0a7f2p-1f, -0x1.f38f3ep-1f,
    -0x1.f6297ep-1f, -0x1.f87652p-1f, -0x1.fa755ap-1f, -0x1.fc2648p-1f, -0x1.fd88dcp-1f,
    -0x1.fe9cdcp-1f, -0x1.ff621ep-1f, -0x1.ffd886p-1f, -0x1p+0f,        -0x1.ffd886p-1f,
    -0x1.ff621ep-1f, -0x1.fe9cdap-1f, -0x1.fd88dap-1f, -0x1.fc2646p-1f, -0x1.fa7556p-1f,
    -0x1.f8764ep-1f, -0x1.f6297ap-1f, -0x1.f38f38p-1f, -0x1.f0a7ecp-1f, -0x1.ed740cp-1f,
    -0x1.e9f412p-1f, -0x1.e6288ap-1f, -0x1.e2120cp-1f, -0x1.ddb138p-1f, -0x1.d906b8p-1f,
    -0x1.d41348p-1f, -0x1.ced7aap-1f, -0x1.c954acp-1f, -0x1.c38b2ap-1f, -0x1.bd7c04p-1f,
    -0x1.b7282ep-1f, -0x1.b0909ep-1f, -0x1.a9b65cp-1f, -0x1.a29a72p-1f, -0x1.9b3dfcp-1f,
    -0x1.93a21cp-1f, -0x1.8bc7fep-1f, -0x1.83b0d8p-1f, -0x1.7b5deap-1f, -0x1.72d07ap-1f,
    -0x1.6a09dcp-1f, -0x1.610b6cp-1f, -0x1.57d68ap-1f, -0x1.4e6ca2p-1f, -0x1.44cf28p-1f,
    -0x1.3aff98p-1f, -0x1.30ff74p-1f, -0x1.26d04ap-1f, -0x1.1c73a8p-1f, -0x1.11eb2ap-1f,
    -0x1.07386ep-1f, -0x1.f8ba34p-2f, -0x1.e2b5bap-2f, -0x1.cc66dp-2f,  -0x1.b5d0e6p-2f,
    -0x1.9ef778p-2f, -0x1.87de0ep-2f, -0x1.708836p-2f, -0x1.58f98ap-2f, -0x1.4135acp-2f,
    -0x1.294046p-2f, -0x1.111d08p-2f, -0x1.f19f5cp-3f, -0x1.c0b7eap-3f, -0x1.8f8b46p-3f,
    -0x1.5e2106p-3f, -0x1.2c80c8p-3f, -0x1.f56466p-4f, -0x1.9179ecp-4f, -0x1.2d5188p-4f,
    -0x1.91f55cp-5f, -0x1.921356p-6f, 0x1.0666f2p-21f, 0x1.92176ep-6f,  0x1.91f768p-5f,
    0x1.2d528ep-4f,  0x1.917af2p-4f,  0x1.f5656cp-4f,  0x1.2c814ap-3f,  0x1.5e2188p-3f,
    0x1.8f8bc6p-3f,  0x1.c0b86ap-3f,  0x1.f19fdap-3f,  0x1.111d48p-2f,  0x1.294084p-2f,
    0x1.4135eap-2f,  0x1.58f9c8p-2f,  0x1.708874p-2f,  0x1.87de4cp-2f,  0x1.9ef7b4p-2f,
    0x1.b5d122p-2f,  0x1.cc670ap-2f,  0x1.e2b5f4p-2f,  0x1.f8ba6ep-2f,  0x1.07388ap-1f,
    0x1.11eb44p-1f,  0x1.1c73c2p-1f,  0x1.26d064p-1f,  0x1.30ff8ep-1f,  0x1.3affb2p-1f,
    0x1.44cf4p-1f,   0x1.4e6cbap-1f,  0x1.57d6a2p-1f,  0x1.610b84p-1f,  0x1.6a09f4p-1f,
    0x1.72d09p-1f,   0x1.7b5ep-1f,    0x1.83b0eep-1f,  0x1.8bc814p-1f,  0x1.93a23p-1f,
    0x1.9b3e1p-1f,   0x1.a29a86p-1f,  0x1.a9b66ep-1f,  0x1.b090bp-1f,   0x1.b7283ep-1f,
    0x1.bd7c14p-1f,  0x1.c38b38p-1f,  0x1.c954bcp-1f,  0x1.ced7b8p-1f,  0x1.d41356p-1f,
    0x1.d906c4p-1f,  0x1.ddb142p-1f,  0x1.e21218p-1f,  0x1.e62896p-1f,  0x1.e9f41cp-1f,
    0x1.ed7414p-1f,  0x1.f0a7f4p-1f,  0x1.f38f4p-1f,   0x1.f62982p-1f,  0x1.f87654p-1f,
    0x1.fa755cp-1f,  0x1.fc264ap-1f,  0x1.fd88dcp-1f,  0x1.fe9cdcp-1f,  0x1.ff622p-1f,
    0x1.ffd886p-1f,
};

}  // namespace

// Fills both angle tables by plain copying: no arithmetic happens at run time, so the floats in
// memory are bit for bit those written above, whatever maths library the build uses. It needs no
// machine and leaves the glyph table alone, so it may run before or after BuildGlyphTable, and
// running it again only writes the same values. Anything that indexes sinTable or cosTable has to
// wait until this has run.
void BuildAngleTables(LookupTables& tables) {
  // std::copy takes its length from the source and does not check the destination, so sinTable
  // must have room for 256 floats. The slight excess in pi arrives here too: sinTable[128], the
  // half turn, is about -3.3e-7, so a comparison with exactly 0 fails there, while sinTable[0] is
  // exactly 0.
  std::copy(std::begin(kSines), std::end(kSines), tables.sinTable.begin());
  // The cosines have their own list because reading the sines a quarter turn further on would not
  // give the same bits. For example, cosTable[5] is 0x1.fc2648p-1, but sinTable[69] is
  // 0x1.fc2646p-1. At index 32, an eighth of a turn, the sine 0x1.6a09e8p-1 and the cosine
  // 0x1.6a09e4p-1 also differ slightly, since the angle lies just past 45 degrees.
  std::copy(std::begin(kCosines), std::end(kCosines), tables.cosTable.begin());
}

// Uses the screen as its working area: each character is drawn, then its 8 by 8 pixels are copied
// into the table before the next one is drawn. The machine must therefore already be in a state
// where printed text can be read back as pixels, and this has to run before anything draws text
// from glyphTable. Nothing here saves or restores what stood in the cell, so a picture already on
// the screen would be damaged in that corner.
void BuildGlyphTable(LookupTables& tables, platform::Machine& machine) {
  // Both ends are included, so the table needs kLastGlyph - kFirstGlyph + 1 entries. The counter
  // is an int and is narrowed only for the print call; a char counter could wrap round before
  // passing a last glyph at the top of its range, and the loop would not end.
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    // Printing has to come before the reads below, and those must finish before the next pass,
    // because every character is read from the same cell.
    console::PrintAt(machine, static_cast<char>(c));
    // The reads cover x and y from 0 to 7, the top left corner of the screen, so the mask is right
    // only if the character was printed exactly there.
    for (int x = 0; x < 8; ++x) {
      // The column index comes before the row index, and the glyph index counts from kFirstGlyph,
      // so code that reads the table must subtract it as well. For the character kFirstGlyph + 2,
      // the pixel at x = 3, y = 5 goes to glyphTable[2][3][5]. Background pixels are stored along
      // with the lit ones, so all 64 entries of a glyph are overwritten and nothing from an
      // earlier build remains. Values go in as ReadPixel returns them, with no step here that
      // reduces them to 0 or 1.
      for (int y = 0; y < 8; ++y)
        tables.glyphTable[c - kFirstGlyph][x][y] = console::ReadPixel(machine, x, y);
    }
  }
}

}  // namespace tables
