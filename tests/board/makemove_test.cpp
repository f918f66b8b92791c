// Making and unmaking moves, the lazy legality rules, and the validation
// of move words from elsewhere.
#include "board/makemove.h"

#include <algorithm>
#include <set>

#include "board/parsemove.h"
#include "board/repetition.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "config/options.h"
#include "position/notation.h"
#include "tests/board/board_testing.h"

namespace {

// Makes the generated move named by the text at the current position.
int play(const char* text) {
    // Text that names no generated move comes back as 0, which the next line reports together with
    // the text.
    Move m = parsemove(text);
    EXPECT_NE(m, 0u) << text;
    // makemove reads the check and pin records of the current ply, so they are rebuilt for this
    // position before the move is tried. The result is makemove's own: 1 when the move was made, 0
    // when it was refused and nothing changed.
    checkcondition();
    return makemove(m);
}

// Key of the current position computed from scratch. computekey writes its result into hash_key,
// so the key that makemove has been updating step by step is set aside and put back. Comparing the
// two shows whether an update left out a piece, a right, the side or the en passant square.
uint64_t freshkey() {
    uint64_t kept = hash_key;
    computekey();
    uint64_t fresh = hash_key;
    hash_key = kept;
    return fresh;
}

class Makemove : public EngineTest {};

TEST_F(Makemove, DoublePushAndTakeBack) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Snapshot before = Snapshot::take();
    ASSERT_EQ(play("e2e4"), 1);
    // The square is recorded after every double push tried here, even though no black pawn stands
    // on d4 or f4 to use it; the key includes it too, as the comparison with freshkey below
    // confirms.
    EXPECT_EQ(ep_square, sq("e3"));
    EXPECT_EQ(fifty_count, 0);
    EXPECT_EQ(side, BLACK);
    EXPECT_EQ(ply, 1);
    EXPECT_EQ(history_len, 1);
    EXPECT_EQ(hash_key, freshkey());
    EXPECT_EQ(undo_stack[0].key, before.key);
    // Rank 2 is the second byte of the board, 0xFF00. The expected set is that byte without e2,
    // plus e4 two ranks higher.
    EXPECT_EQ(pawn_bb[WHITE], (0xFF00ull & ~square_bit[sq("e2")]) | square_bit[sq("e4")]);
    unmakemove();
    EXPECT_TRUE(Snapshot::take() == before);
}

TEST_F(Makemove, FiftyCounterAndEnPassantSquare) {
    setup("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K1NR w KQkq - 0 1");
    // Set-up does not read the move counters of a record, so the count is written directly.
    // Starting at 7 makes both effects visible: the knight move gives 8, the pawn push 0, and
    // castling, which is neither a pawn move nor a capture, 1.
    fifty_count = 7;
    ASSERT_EQ(play("g1f3"), 1);
    EXPECT_EQ(fifty_count, 8);
    EXPECT_EQ(ep_square, 0);
    ASSERT_EQ(play("e7e5"), 1);
    EXPECT_EQ(fifty_count, 0);
    EXPECT_EQ(ep_square, sq("e6"));
    ASSERT_EQ(play("e1c1"), 1);
    EXPECT_EQ(fifty_count, 1);
    EXPECT_EQ(ep_square, 0);
    // In castled, 2 is White's queenside bit. The rights left, 4 and 8, are Black's two, since
    // castling gives up both of White's at once.
    EXPECT_EQ(castled, 2);
    EXPECT_EQ(castle_rights, 4 | 8);
    EXPECT_EQ(board[SQ_D1].piece, ROOK);
    EXPECT_EQ(board[SQ_A1].piece, NO_PIECE);
    EXPECT_EQ(hash_key, freshkey());
    EXPECT_EQ(positionok(), 1) << position_fault;
}

TEST_F(Makemove, CastlingRightsFollowKingAndRookSquares) {
    struct Case {
        const char* fen;
        const char* move;
        int rights;
    };
    // Rights are bits: 1 and 2 for White's king and queen side, 4 and 8 for Black's. Both the
    // square a move leaves and the square it reaches can clear a bit. For a1a8, leaving a1 clears
    // 2 and landing on a8 clears 8, so 15 becomes 5, that is 1 and 4. Without the second half,
    // Black would keep a right whose rook has been captured.
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 4 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", 2 | 4 | 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 1 | 4},        // leaves a1, captures on a8
        {"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq - 0 1", "g2h1", 2 | 4 | 8},  // capture on h1
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", 1 | 2},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 4 | 8},
    };
    for (const Case& c : cases) {
        setup(c.fen);
        const Snapshot before = Snapshot::take();
        ASSERT_EQ(play(c.move), 1) << c.fen << " " << c.move;
        EXPECT_EQ(castle_rights, c.rights) << c.fen << " " << c.move;
        EXPECT_EQ(hash_key, freshkey()) << c.fen << " " << c.move;
        EXPECT_EQ(positionok(), 1) << position_fault;
        unmakemove();
        EXPECT_TRUE(Snapshot::take() == before) << c.fen << " " << c.move;
    }
}

// Moves refused by makemove leave the position exactly as it was.
TEST_F(Makemove, LegalityRules) {
    struct Case {
        const char* fen;
        const char* move;
        int made;
    };
    // For castling, the king's start, crossing and landing squares must be free of attack, while
    // squares touched by the rook alone may be attacked, such as h1 or b1. In the en passant case
    // with the h5 rook, b5 and c5 are both vacated by one capture, which opens the whole rank to
    // the king on a5; a pin test that looks for a single piece in the line would not see it.
    const Case cases[] = {
        {"4k3/8/8/1b6/8/8/8/4K2R w K - 0 1", "e1g1", 0},   // f1 attacked
        {"4k3/8/8/8/8/7n/8/4K2R w K - 0 1", "e1g1", 0},    // g1 attacked
        {"4k3/8/8/8/4b3/8/8/4K2R w K - 0 1", "e1g1", 1},   // only h1 attacked
        {"4k3/8/8/8/4b3/8/8/R3K3 w Q - 0 1", "e1c1", 1},   // only b1 attacked
        {"4k3/8/8/8/8/8/8/R2rK3 w Q - 0 1", "e1c1", 0},    // in check
        {"4k3/8/8/8/8/8/4r3/4K2R w K - 0 1", "e1g1", 0},   // in check
        {"4k3/8/8/8/8/8/8/R1r1K3 w Q - 0 1", "e1c1", 0},   // c1 occupied: not generated
        {"r3k3/8/8/8/8/8/8/3RK3 b q - 0 1", "e8c8", 0},    // d8 attacked
        {"4r1k1/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4f6", 0},  // pinned knight
        {"4r1k1/8/8/8/4N3/8/8/4K3 w - - 0 1", "e1d1", 1},
        {"4r1k1/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", 0},   // king stays in the line
        {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "b5c6", 0},  // en passant exposes the king
        {"8/8/8/KPp5/8/8/8/4k3 w - c6 0 1", "b5c6", 1},
        {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2", 1},
        {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1e2", 0},
        {"4k3/8/8/8/8/1n6/3q4/4K3 w - - 0 1", "e1d2", 0},  // the knight guards the queen
    };
    for (const Case& c : cases) {
        setup(c.fen);
        const Snapshot before = Snapshot::take();
        Move m = parsemove(c.move);
        // A move can fail at two stages: it is missing from the generated list, or makemove
        // refuses it. The table holds 0 for both, so a missing move ends its case here, before
        // there is anything to make or undo.
        if (m == 0) {
            EXPECT_EQ(c.made, 0) << c.fen << " " << c.move << " not generated";
            continue;
        }
        checkcondition();
        int made = makemove(m);
        EXPECT_EQ(made, c.made) << c.fen << " " << c.move;
        if (made) {
            EXPECT_EQ(positionok(), 1) << position_fault;
            unmakemove();
        }
        // Reached on both paths, so it checks the refusal of an illegal move as well as the make
        // and unmake of a legal one.
        EXPECT_TRUE(Snapshot::take() == before) << c.fen << " " << c.move;
    }
}

// makemove trusts checkcondition: without a recorded check or pin an
// ordinary piece move is made without any attack scan.
TEST_F(Makemove, LegalityTestOnlyWhenRecordsAskForIt) {
    setup("4r1k1/8/8/8/4N3/8/8/4K3 w - - 0 1");
    Move m = parsemove("e4f6");
    checkcondition();
    // The knight on e4 stands between the e8 rook and the king on e1, which is the one record
    // counted for ply 0.
    ASSERT_EQ(check_or_pin_count[0], 1);
    EXPECT_EQ(makemove(m), 0);
    // Clearing the count imitates a caller that skipped checkcondition. The same move word is now
    // accepted and leaves the king on e1 open to the rook, so each makemove depends on records
    // made for the very position it is played in.
    check_or_pin_count[0] = 0;
    EXPECT_EQ(makemove(m), 1);  // the pin is not seen
    unmakemove();
}

TEST_F(Makemove, PromotionUpdatesSumsCountsAndPawns) {
    setup("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    const Snapshot before = Snapshot::take();
    ASSERT_EQ(play("e7e8q"), 1);
    EXPECT_EQ(material[WHITE], before.mat[WHITE] + piece_value[QUEEN] - piece_value[WHITE_PAWN]);
    EXPECT_EQ(piece_count[WHITE][WHITE_PAWN], 0);
    EXPECT_EQ(piece_count[WHITE][QUEEN], 1);
    EXPECT_EQ(pawn_bb[WHITE], 0ull);
    EXPECT_EQ(board[sq("e8")].piece, QUEEN);
    // The new queen takes over the pawn's slot in the piece list. Slots are ordered by value at
    // set-up, but that order does not survive a promotion, so code that walks the list must not
    // rely on it later in a line.
    EXPECT_EQ(board[sq("e8")].slot, before.cells[sq("e7")].slot);
    EXPECT_EQ(hash_key, freshkey());
    unmakemove();
    EXPECT_TRUE(Snapshot::take() == before);

    // The second half combines promotion with a capture: White's sum changes by knight minus pawn
    // while Black's falls by a rook, and both sides' counts and lists change in one move.
    setup("1r5k/P7/8/8/8/8/8/4K3 w - - 0 1");
    const Snapshot capture = Snapshot::take();
    ASSERT_EQ(play("a7b8n"), 1);
    EXPECT_EQ(material[WHITE], capture.mat[WHITE] + piece_value[KNIGHT] - piece_value[WHITE_PAWN]);
    EXPECT_EQ(material[BLACK], capture.mat[BLACK] - piece_value[ROOK]);
    EXPECT_EQ(piece_count[BLACK][ROOK], 0);
    // A captured piece keeps its place in the list and is marked as not present. Its slot is taken
    // from the snapshot because the b8 cell now describes the white knight.
    EXPECT_EQ(piece_list[BLACK][capture.cells[sq("b8")].slot].present, 0);
    EXPECT_EQ(positionok(), 1) << position_fault;
    unmakemove();
    EXPECT_TRUE(Snapshot::take() == capture);
}

TEST_F(Makemove, EnPassantRemovesThePassedPawn) {
    setup("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const Snapshot before = Snapshot::take();
    ASSERT_EQ(play("e5d6"), 1);
    EXPECT_EQ(board[sq("d5")].piece, NO_PIECE);
    EXPECT_EQ(pawn_bb[BLACK], 0ull);
    EXPECT_EQ(piece_count[BLACK][BLACK_PAWN], 0);
    // The undo record names the square the victim stood on, d5, and not the move's target d6. En
    // passant is the one capture where the two differ, so putting the pawn back on the target
    // square would be wrong.
    EXPECT_EQ(undo_stack[0].captured_square, sq("d5"));
    EXPECT_EQ(positionok(), 1) << position_fault;
    unmakemove();
    EXPECT_TRUE(Snapshot::take() == before);
}

// The squares named in `squares` (space-separated) as a bitboard.
Bitboard squareset(const char* squares) {
    // A letter from a to h starts a square and the character after it is its rank; digits and
    // spaces are passed over as the loop advances. Files count from 0 and ranks from 1, so "a1 f1"
    // gives files 0 and 5 on rank 1. Empty text gives an empty set, which the cases use for a
    // piece that has left the board.
    Bitboard b = 0;
    for (const char* p = squares; *p; p++)
        if (*p >= 'a' && *p <= 'h') b |= square_bit[make_square(p[0] - 'a', p[1] - '0')];
    return b;
}

TEST_F(Makemove, PieceSetsFollowEveryKindOfMove) {
    struct {
        const char* what;
        const char* fen;
        const char* move;
        int colour, code;
        const char* squares;  // piece_bb[colour][code] after the move
    } cases[] = {
        {"quiet knight", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", WHITE, KNIGHT, "c3"},
        {"pawn push", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", WHITE, WHITE_PAWN, "e4"},
        {"king step", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", "e8d7", BLACK, KING, "d7"},
        {"capture takes the victim's square", "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", "d1d5", BLACK, QUEEN, ""},
        {"capture moves the capturer", "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", "d1d5", WHITE, ROOK, "d5"},
        {"promotion drops the pawn", "1r5k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", WHITE, WHITE_PAWN, ""},
        {"promotion adds the piece", "1r5k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", WHITE, KNIGHT, "b8"},
        {"quiet promotion", "7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", WHITE, QUEEN, "a8"},
        {"en passant victim", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", BLACK, BLACK_PAWN, ""},
        {"castling moves the rook", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", WHITE, ROOK, "a1 f1"},
        {"castling moves the king", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", BLACK, KING, "c8"},
    };
    for (const auto& c : cases) {
        setup(c.fen);
        const Snapshot before = Snapshot::take();
        ASSERT_EQ(play(c.move), 1) << c.what;
        // Each case looks at the one set its move is most likely to get wrong; positionok then
        // compares the sets with the board.
        EXPECT_EQ(piece_bb[c.colour][c.code], squareset(c.squares)) << c.what;
        EXPECT_EQ(positionok(), 1) << c.what << ": " << position_fault;
        unmakemove();
        EXPECT_TRUE(Snapshot::take() == before) << c.what;
    }
    // The position check notices a set that has gone stale.
    setup("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
    // The exclusive or removes b1 and adds c3, while the board still has the knight on b1. The set
    // keeps exactly one member, so a comparison of counts would pass; the fault shows up only
    // square by square.
    piece_bb[WHITE][KNIGHT] ^= squareset("b1 c3");
    EXPECT_EQ(positionok(), 0);
    EXPECT_STREQ(position_fault, "piece_bb disagrees with the board");
}

TEST_F(Makemove, BadCastleRequestIsRefused) {
    setup("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    checkcondition();
    const Snapshot before = Snapshot::take();
    // The start value is neither of makemove's results, so the later comparison with 0 also proves
    // that the call inside the lambda ran.
    int made = -1;
    // The flag claims kingside castling but the target is e2, not g1. The word is built by hand
    // because the generator is not a source of such pairs.
    EXPECT_EQ(output_of([&] { made = makemove(make_move(SQ_E1, sq("e2"), FLAG_CASTLE_K, KING)); }),
              "Bad castle request.\n");
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(Snapshot::take() == before);
}

// The words are assembled with make_move because many of them would not be generated in the
// position, so parsemove could not supply them. A result of 1 does not mean the move is legal:
// e1g1 with a black rook on e2 is valid here, although makemove refuses to castle out of check. A
// word that passes still has to go through checkcondition and makemove.
TEST_F(Makemove, ValidmoveCases) {
    struct Case {
        const char* fen;
        Move m;
        int valid;
    };
    // The word must fit the position in every part. a1a8 with the capture bit 0x01 is valid while
    // a black rook stands on a8, and invalid once a8 is empty or holds the king. For promotions
    // the piece code is the new piece: e7d8 with QUEEN needs a pawn on e7, and a queen standing
    // there makes it invalid.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", make_move(SQ_A1, SQ_A8, 0, ROOK), 1},
        {"4k3/8/8/8/P7/8/8/R3K3 w - - 0 1", make_move(SQ_A1, SQ_A8, 0, ROOK), 0},  // path blocked
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", make_move(SQ_A1, SQ_A8, 0, ROOK), 0},  // target taken
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", make_move(SQ_A1, SQ_A8, 0x01, ROOK), 1},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", make_move(SQ_A1, SQ_A8, 0x01, ROOK), 0},  // victim gone
        {"k7/8/8/8/8/8/8/R3K3 w - - 0 1", make_move(SQ_A1, SQ_A8, 0x01, ROOK), 0},   // onto the king
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", make_move(SQ_A1, SQ_A8, 0, QUEEN), 0},    // other piece
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", make_move(SQ_A1, SQ_A8, 0, ROOK), 0},     // not the mover's
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", make_move(SQ_A1, sq("b3"), 0, ROOK), 0},  // no rook line
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", make_move(sq("b1"), sq("c3"), 0, KNIGHT), 1},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", make_move(sq("b1"), sq("c4"), 0, KNIGHT), 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", make_move(SQ_E1, sq("e2"), 0x80, KING), 1},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", make_move(SQ_E1, sq("e3"), 0x80, KING), 0},
        // Pawns.
        {"4k3/8/8/3pp3/4P3/8/8/4K3 w - - 0 1", make_move(sq("e4"), sq("d5"), 0x21, WHITE_PAWN), 1},
        {"4k3/8/8/3pp3/4P3/8/8/4K3 w - - 0 1", make_move(sq("e4"), sq("e5"), 0x21, WHITE_PAWN), 0},  // not diagonal
        {"4k3/8/8/3pp3/4P3/8/8/4K3 w - - 0 1", make_move(sq("e4"), sq("e5"), 0x20, WHITE_PAWN), 0},  // blocked
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", make_move(sq("e2"), sq("e4"), 0x30, WHITE_PAWN), 0},   // e3 taken
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", make_move(sq("e2"), sq("e4"), 0x30, WHITE_PAWN), 1},
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", make_move(sq("e3"), sq("e5"), 0x30, WHITE_PAWN), 0},  // not rank 2
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", make_move(sq("e2"), sq("e3"), 0x20, BLACK_PAWN), 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", make_move(sq("e5"), sq("d6"), 0x29, WHITE_PAWN), 1},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", make_move(sq("e5"), sq("d6"), 0x29, WHITE_PAWN), 0},    // no ep now
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - - 0 1", make_move(sq("e5"), sq("d6"), 0x29, WHITE_PAWN), 0},  // d6 taken
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", make_move(sq("e7"), sq("d8"), 0x61, QUEEN), 1},
        {"3rk3/4Q3/8/8/8/8/8/4K3 w - - 0 1", make_move(sq("e7"), sq("d8"), 0x61, QUEEN), 0},  // a queen there
        {"4k3/8/8/8/8/8/4p3/K7 b - - 0 1", make_move(sq("e2"), sq("e1"), 0x60, KNIGHT), 1},
        {"4k3/8/8/8/8/8/4p3/K7 b - - 0 1", make_move(sq("e2"), sq("e1"), 0x20, BLACK_PAWN), 0},
        // Castling words need the right and the empty squares only.
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", MOVE_E1C1, 1},
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", MOVE_E1C1, 0},
        {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", MOVE_E1G1, 0},
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", MOVE_E1G1, 1},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", MOVE_E8G8, 1},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", MOVE_E1G1, 0},
    };
    for (const Case& c : cases) {
        setup(c.fen);
        // The word is also printed in hexadecimal, since several cases differ only in flags or
        // piece code and would look alike as move text.
        EXPECT_EQ(validmove(c.m), c.valid) << c.fen << " " << movetext(c.m) << " " << std::hex << c.m;
    }
}

// validmove accepts a word from a sibling position exactly when genmoves
// would list it here (captures of the king aside).
TEST_F(Makemove, ValidmoveAgreesWithTheGeneratorOnSiblings) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1",
    };
    for (const char* fen : fens) {
        // Positions two plies deep, and every word they generate.
        setup(fen);
        std::vector<std::vector<Move>> lines;
        genmoves();
        checkcondition();
        // The list of ply p runs from move_end[p - 1] to move_end[p], so the root list starts at
        // index -1, an element that has to exist.
        for (int i = move_end[-1]; i < move_end[0]; i++) {
            Move a = move_stack[i].move;
            if (!makemove(a)) continue;
            // The replies are stored behind the root list, from move_end[0] on, so the outer loop
            // can go on reading its own entries after this call.
            genmoves();
            checkcondition();
            for (int j = move_end[0]; j < move_end[1]; j++) {
                Move b = move_stack[j].move;
                if (!makemove(b)) continue;
                lines.push_back({a, b});
                unmakemove();
            }
            unmakemove();
        }
        // The union of all words seen in any of the positions, without duplicates; lists keeps
        // each position's own words under the same index as lines.
        std::set<Move> words;
        std::vector<std::vector<Move>> lists;
        for (const auto& line : lines) {
            setup(fen);
            checkcondition();
            makemove(line[0]);
            checkcondition();
            makemove(line[1]);
            // The list is taken unfiltered. It can contain moves that makemove would refuse, such
            // as those of a pinned piece, and validmove is expected to accept these as well.
            genmoves();
            std::vector<Move> here;
            for (const MoveEntry& e : listed()) here.push_back(e.move);
            words.insert(here.begin(), here.end());
            lists.push_back(here);
        }
        // Every word in a sample of the positions.
        for (size_t k = 0; k < lines.size(); k += 7) {
            setup(fen);
            checkcondition();
            makemove(lines[k][0]);
            checkcondition();
            makemove(lines[k][1]);
            std::set<Move> here;
            // The filter reads the board, so it has to follow the replay of both moves. Words
            // landing on a king are left out because validmove rejects them.
            for (Move w : lists[k])
                if (board[move_to(w)].piece != KING) here.insert(w);
            for (Move w : words) {
                int expected = here.count(w) ? 1 : 0;
                ASSERT_EQ(validmove(w), expected)
                    << fen << " after " << movetext(lines[k][0]) << " " << movetext(lines[k][1]) << ": " << movetext(w)
                    << " " << std::hex << w;
            }
        }
    }
}

}  // namespace

// childkey foresees the key makemove gives every move but castling (whose
// rook it leaves out): quiet moves and captures, double pushes, en passant,
// promotions and moves that take castling rights away, at two plies.
TEST_F(Makemove, ChildkeyIsTheKeyAfterTheMove) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 1",
    };
    int checked = 0;
    for (const char* fen : fens) {
        setup(fen);
        checkcondition();
        genmoves();
        for (int i = move_end[-1]; i < move_end[0]; i++) {
            const Move a = move_stack[i].move;
            // The key must be foreseen before the move is made, as childkey works from the current
            // position. For a move that is then refused the value is simply dropped.
            const uint64_t foreseen = childkey(a);
            if (!makemove(a)) continue;
            if (!(move_flags(a) & FLAG_CASTLING)) {
                EXPECT_EQ(hash_key, foreseen) << fen << " " << movetext(a);
                checked += 1;
            }
            checkcondition();
            genmoves();
            for (int j = move_end[0]; j < move_end[1]; j++) {
                const Move b = move_stack[j].move;
                const uint64_t next = childkey(b);
                if (!makemove(b)) continue;
                if (!(move_flags(b) & FLAG_CASTLING)) {
                    EXPECT_EQ(hash_key, next) << fen << " " << movetext(a) << " " << movetext(b);
                    checked += 1;
                }
                unmakemove();
            }
            unmakemove();
        }
    }
    // Without this, a generator that returned nothing, or a flag test that skipped too much, would
    // let the test pass with no key compared.
    EXPECT_GT(checked, 1000);
}

// The null move changes the side, the en passant square, the fifty-move
// count and the counters, with a key as computekey gives it, and its
// unmake restores every field; positions before it are never taken for a
// repetition.
TEST_F(Makemove, NullMoveAndTakeBack) {
    const char* fens[] = {
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 37 1",
    };
    for (const char* fen : fens) {
        setup(fen);
        const Snapshot before = Snapshot::take();
        makenullmove();
        EXPECT_EQ(side, before.side_ ^ 1) << fen;
        EXPECT_EQ(xside, before.side_) << fen;
        EXPECT_EQ(ep_square, 0) << fen;
        EXPECT_EQ(fifty_count, 0) << fen;
        EXPECT_EQ(ply, before.ply_ + 1) << fen;
        EXPECT_EQ(history_len, before.history + 1) << fen;
        // A move word of 0 marks the pass in the history, and the key stored beside it is the one
        // from before the pass.
        EXPECT_EQ(undo_stack[before.history].move, 0u) << fen;
        EXPECT_EQ(undo_stack[before.history].key, before.key) << fen;
        EXPECT_EQ(hash_key, freshkey()) << fen;
        EXPECT_EQ(positionok(), 1) << position_fault;
        // A pass has its own undo; unmakemove is for moves that displaced a piece.
        unmakenullmove();
        EXPECT_TRUE(Snapshot::take() == before) << fen;
    }
    // g1f3, pass, f3g1, pass: the start position again, four plies on.
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // After these four plies the pieces, side to move, rights and en passant square are those of
    // the start, so the keys are equal and a search by key alone would report a repetition. The
    // passes in between must prevent that, hence the expected 0.
    ASSERT_EQ(play("g1f3"), 1);
    makenullmove();
    ASSERT_EQ(play("f3g1"), 1);
    makenullmove();
    EXPECT_EQ(repetition(), 0);
}
