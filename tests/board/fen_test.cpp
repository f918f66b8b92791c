// FEN/EPD set-up: the position built, the reader's warnings, the repairs of
// stale castling and en passant fields, and the records that are refused.
#include "position/fen.h"
#include "board/setup.h"

#include "board/attacks.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "tests/board/board_testing.h"

namespace {

class Fen : public EngineTest {};

TEST_F(Fen, InitialPosition) {
    std::string out = output_of([] { setupinitial(); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(side, WHITE);
    EXPECT_EQ(xside, BLACK);
    EXPECT_EQ(castle_rights, 15);
    EXPECT_EQ(castled, 0);
    EXPECT_EQ(ep_square, 0);
    EXPECT_EQ(piece_list[WHITE][0].square, SQ_E1);
    EXPECT_EQ(piece_list[BLACK][0].square, SQ_E8);
    EXPECT_EQ(first_pawn_slot[WHITE], 8);
    EXPECT_EQ(first_pawn_slot[BLACK], 8);
    EXPECT_EQ(piece_count[WHITE][WHITE_PAWN], 8);
    EXPECT_EQ(piece_count[BLACK][BLACK_PAWN], 8);
    EXPECT_EQ(piece_count[WHITE][BLACK_PAWN], 0);
    EXPECT_EQ(piece_count[BLACK][KNIGHT], 2);
    EXPECT_EQ(occupied_bb[WHITE], 0xFFFFull);
    EXPECT_EQ(occupied_bb[BLACK], 0xFFFF000000000000ull);
    EXPECT_EQ(pawn_bb[WHITE], 0xFF00ull);
    EXPECT_EQ(pawn_bb[BLACK], 0x00FF000000000000ull);
    EXPECT_EQ(material[WHITE], 8 * pawn + 2 * knight + 2 * bishop + 2 * rook + queen + 2000);
    EXPECT_EQ(material[BLACK], material[WHITE]);
    // Slots by falling value (the shipped weights have bishop > knight).
    ASSERT_GT(bishop, knight);
    const char* white_order[8] = {"e1", "d1", "a1", "h1", "c1", "f1", "b1", "g1"};
    for (int i = 0; i < 8; i++) EXPECT_EQ(piece_list[WHITE][i].square, sq(white_order[i])) << i;
    for (int i = 8; i < 16; i++) EXPECT_EQ(board[piece_list[WHITE][i].square].piece, WHITE_PAWN) << i;
    EXPECT_EQ(board[0].piece, OFF_BOARD);
    EXPECT_EQ(board[67].colour, OFF_COLOUR);
    EXPECT_EQ(board[188].slot, NO_SLOT);
    EXPECT_EQ(board[sq("e4")].piece, NO_PIECE);
    EXPECT_EQ(board[sq("e4")].slot, NO_SLOT);
    EXPECT_EQ(board[sq("e4")].colour, EMPTY_COLOUR);
    EXPECT_EQ(positionok(), 1) << position_fault;
    uint64_t key = hash_key;
    computekey();
    EXPECT_EQ(hash_key, key);
}

// The fields read from the record, with the reader's warnings.
TEST_F(Fen, FieldsAndWarnings) {
    struct Case {
        const char* fen;
        int side, rights, ep, castled;
        const char* output;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", BLACK, 9, 0, 0, ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQX - 0 1", WHITE, 3, 0, 0, "Non king/queen symbol (X)=88 in castle rights.\n"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", WHITE, 0, sq("d6"), 0, ""},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", BLACK, 0, sq("e3"), 0, ""},
        // Target on the mover's own side: warned, still kept (the pawn it
        // would take stands in front of it).
        {"4k3/8/8/8/8/8/4p3/K7 w - e3 0 1", WHITE, 0, sq("e3"), 2, "Bad en passant square\n"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - e5 0 1", WHITE, 0, 0, 0, ""},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - i6 0 1", WHITE, 0, 0, 0, "Bad en passant square\n"},
        {"4k3/8/8/3pP3/8/8/8/4K3 W - - 0 1", WHITE, 0, 0, 0,
         "Bad color in FEN/EPD record.  Choosing white as default.\n"},
        // Kings away from home count as castled, whatever the rights say.
        {"2k5/8/8/8/8/8/8/6K1 w KQkq - 0 1", WHITE, 0, 0, 1 | 8, ""},
        {"4k3/8/8/8/8/8/4K3/8 w - - 0 1", WHITE, 0, 0, 0, ""},
        {"3k4/8/8/8/8/8/8/2K5 b - - 0 1", BLACK, 0, 0, 2 | 8, ""},
        // A record may end after its side field.
        {"4k3/8/8/8/8/8/8/4K3 b", BLACK, 0, 0, 0, ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w ", WHITE, 0, 0, 0, ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", WHITE, 15, 0, 0, ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w -", WHITE, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        std::string out = output_of([&] { EXPECT_EQ(setupfen(c.fen), 1) << c.fen; });
        EXPECT_EQ(out, c.output) << c.fen;
        EXPECT_EQ(side, c.side) << c.fen;
        EXPECT_EQ(xside, c.side ^ 1) << c.fen;
        EXPECT_EQ(castle_rights, c.rights) << c.fen;
        EXPECT_EQ(ep_square, c.ep) << c.fen;
        EXPECT_EQ(castled, c.castled) << c.fen;
        EXPECT_EQ(positionok(), 1) << c.fen << ": " << position_fault;
    }
}

// Rights whose king or rook is not at home and en passant squares without
// the pawn to capture are dropped at set-up.
TEST_F(Fen, StaleCastlingAndEnPassantFieldsAreDropped) {
    struct Case {
        const char* fen;
        int rights, ep;
        const char* output;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0, 0, ""},
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", 2 | 4 | 8, 0, ""},
        {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", 4 | 8, 0, ""},
        {"r3k2r/8/8/8/8/8/8/R3K2r w KQkq - 0 1", 2 | 4 | 8, 0, ""},  // the h1 rook is Black's
        {"1r2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 1 | 2 | 4, 0, ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15, 0, ""},
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", 0, 0, ""},     // no black pawn on d5
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", 0, 0, ""},  // d6 occupied
        {"4k3/8/8/3P4/8/8/8/4K3 w - d6 0 1", 0, 0, ""},     // the d5 pawn is White's
        {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", 0, 0, "Bad en passant square\n"},
    };
    for (const Case& c : cases) {
        std::string out = output_of([&] { EXPECT_EQ(setupfen(c.fen), 1) << c.fen; });
        EXPECT_EQ(out, c.output) << c.fen;
        EXPECT_EQ(castle_rights, c.rights) << c.fen;
        EXPECT_EQ(ep_square, c.ep) << c.fen;
        EXPECT_EQ(positionok(), 1) << c.fen << ": " << position_fault;
    }
}

// Records the model cannot hold leave the previous position as it was.
TEST_F(Fen, RefusedRecordsKeepThePreviousPosition) {
    struct Case {
        const char* fen;
        const char* reason;
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "no black king"},
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", "no white king"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "two white kings"},
        {"kk6/8/8/8/8/8/8/4K3 b - - 0 1", "two black kings"},
        {"4k3/8/8/8/8/PPPPPPPP/PPPPPPPP/4K3 w - - 0 1", "more than 16 white pieces"},
        {"pppppppp/pppppppp/p7/8/8/8/8/k3K3 w - - 0 1", "more than 16 black pieces"},
        {"4k3/8/8/8/8/8/8/4K3/p w - - 0 1", "board field longer than 64 squares"},
        {"99999999/k6K w - - 0 1", "board field longer than 64 squares"},
        {"4k3/8/8/8/8/8/8/4K3", "record ends early"},
        {"4k3/8/8/8/8/8/8/4K3 ", "record ends early"},
        {"", "record ends early"},
    };
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Snapshot before = Snapshot::take();
    for (const Case& c : cases) {
        std::string out = output_of([&] { EXPECT_EQ(setupfen(c.fen), 0) << c.fen; });
        EXPECT_EQ(out, "") << c.fen;
        ASSERT_NE(fen_error, nullptr) << c.fen;
        EXPECT_STREQ(fen_error, c.reason) << c.fen;
        EXPECT_TRUE(Snapshot::take() == before) << c.fen;
    }
    EXPECT_EQ(setupfen("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 1);
    EXPECT_EQ(fen_error, nullptr);
}

// A game set-up also refuses what no game can reach, and keeps the previous
// position; the plain set-up still takes such records.
TEST_F(Fen, GameSetUpRefusesUnreachablePositions) {
    struct Case {
        const char* fen;
        const char* reason;
    };
    const Case cases[] = {
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "white pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/4K1p1 b - - 0 1", "black pawn on the first or last rank"},
        {"8/8/8/8/8/8/8/P3K3 w - - 0 1", "no black king"},  // the model's limits come first
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "black king in check with white to move"},
        {"4k3/8/8/7B/8/8/8/4K3 w - - 0 1", "black king in check with white to move"},
        {"4k3/8/5N2/8/8/8/8/4K3 w - - 0 1", "black king in check with white to move"},
        {"4k3/8/8/8/8/3n4/8/4K3 b - - 0 1", "white king in check with black to move"},
        {"4k3/8/8/8/8/8/8/q3K3 b - - 0 1", "white king in check with black to move"},
    };
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Snapshot before = Snapshot::take();
    for (const Case& c : cases) {
        std::string out = output_of([&] { EXPECT_EQ(setupgamefen(c.fen), 0) << c.fen; });
        EXPECT_EQ(out, "") << c.fen;
        ASSERT_NE(fen_error, nullptr) << c.fen;
        EXPECT_STREQ(fen_error, c.reason) << c.fen;
        EXPECT_TRUE(Snapshot::take() == before) << c.fen;
    }
    // The same records set up with setupfen (the testing mode's positions).
    EXPECT_EQ(setupfen("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"), 1);
    EXPECT_EQ(setupfen("P3k3/8/8/8/8/8/8/4K3 w - - 0 1"), 1);
    // A blocked line, or the side to move in check, is a position of a game.
    EXPECT_EQ(setupgamefen("4k3/8/8/8/4n3/8/8/4R1K1 w - - 0 1"), 1);
    EXPECT_EQ(setupgamefen("4k3/8/8/8/8/8/8/4R1K1 b - - 0 1"), 1);
    EXPECT_EQ(fen_error, nullptr);
    EXPECT_EQ(positionok(), 1) << position_fault;
}

// The game set-up's check test on the record agrees with the board's attack
// test on the position set up from it, for every kind of attacker and at
// the edges of the board, where a step must not wrap to the other side.
TEST_F(Fen, GameSetUpSeesTheChecksTheBoardSees) {
    const char* fens[] = {
        "4k3/3P4/8/8/8/8/8/4K3 w - - 0 1",  // pawns: d7 and f7 attack e8, e7 does not
        "4k3/5P2/8/8/8/8/8/4K3 w - - 0 1", "4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/3p4/4K3 b - - 0 1",
        "4k3/8/8/8/8/8/4p3/4K3 b - - 0 1",
        "k7/7P/8/8/8/8/8/4K3 w - - 0 1",  // h7 attacks g8 only
        "7k/P7/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/p7/7K b - - 0 1",   // a2 attacks b1 only
        "k7/8/1N6/8/8/8/8/4K3 w - - 0 1",  // knights: b6 attacks a8, h6 nothing near
        "k7/8/7N/8/8/8/8/4K3 w - - 0 1",   "7k/8/N7/8/8/8/8/4K3 w - - 0 1",
        "8/8/8/8/8/8/8/kK6 w - - 0 1",  // kings side by side
        "8/8/8/8/8/8/8/k6K w - - 0 1",
        "7k/8/8/8/8/8/8/B3K3 w - - 0 1",  // sliders along the long diagonal, a rank, a file
        "7k/8/8/8/8/8/1p6/B3K3 w - - 0 1", "k7/8/8/8/8/8/8/Q3K3 w - - 0 1",   "R6k/8/8/8/8/8/8/4K3 w - - 0 1",
        "R5nk/8/8/8/8/8/8/4K3 w - - 0 1",  "4k3/8/8/8/8/8/8/r3K3 b - - 0 1",
    };
    for (const char* fen : fens) {
        ASSERT_EQ(setupfen(fen), 1) << fen;
        const int checked = kingattacked(side ^ 1);
        EXPECT_EQ(setupgamefen(fen), checked ? 0 : 1) << fen;
        if (checked) {
            ASSERT_NE(fen_error, nullptr) << fen;
            EXPECT_NE(std::string(fen_error).find("in check"), std::string::npos) << fen;
        }
    }
}

// Digits may skip any number of squares ('0' none, '9' nine), and the
// slashes carry no meaning; the move counters are not read.
TEST_F(Fen, EquivalentRecordsGiveIdenticalPositions) {
    const std::pair<const char*, const char*> same[] = {
        {"8/8/8/8/8/8/8/4K2k w - - 0 1", "88888884K2k w - - 0 1"},
        {"k7/8/8/8/8/8/8/7K w - - 0 1", "k0999999/8K w - - 0 1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 45 80"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - bm Ke2; id \"x\";"},
    };
    for (auto [a, b] : same) {
        setup(a);
        Snapshot first = Snapshot::take();
        setup(b);
        EXPECT_TRUE(Snapshot::take() == first) << a << " / " << b;
    }
}

// Pieces of equal value keep their board order in the list.
TEST_F(Fen, EqualValuesKeepBoardOrder) {
    const int saved = piece_value[BISHOP];
    piece_value[BISHOP] = piece_value[KNIGHT];
    setup("4k3/8/8/8/8/8/8/1NB1KBN1 w - - 0 1");
    const char* order[5] = {"e1", "b1", "c1", "f1", "g1"};
    for (int i = 0; i < 5; i++) EXPECT_EQ(piece_list[WHITE][i].square, sq(order[i])) << i;
    piece_value[BISHOP] = saved;
    setup("4k3/8/8/8/8/8/8/1NB1KBN1 w - - 0 1");
    const char* by_value[5] = {"e1", "c1", "f1", "b1", "g1"};
    for (int i = 0; i < 5; i++) EXPECT_EQ(piece_list[WHITE][i].square, sq(by_value[i])) << i;
    EXPECT_EQ(first_pawn_slot[WHITE], NO_SLOT);
    EXPECT_EQ(first_pawn_slot[BLACK], NO_SLOT);
}

TEST_F(Fen, KeyDependsOnRightsSideAndEnPassant) {
    setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    uint64_t all = hash_key;
    setup("r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1");
    EXPECT_EQ(all ^ hash_key, zobrist_castle[15] ^ zobrist_castle[14]);
    setup("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_EQ(all ^ hash_key, zobrist_side);
    setup("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    uint64_t none = hash_key;
    setup("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(none ^ hash_key, zobrist_ep[0] ^ zobrist_ep[square_index[sq("d6")]]);
}

}  // namespace
