// Move generation: the lists, their order and their ordering scores.
#include "board/movegen.h"

#include <algorithm>

#include "board/tables.h"
#include "config/options.h"
#include "position/notation.h"
#include "tests/board/board_testing.h"

namespace {

// The entries of the current list whose from-square is `from`.
std::vector<MoveEntry> from(const char* name) {
    // Filtering keeps the generator's relative order, so callers may index the result by position.
    std::vector<MoveEntry> out;
    for (const MoveEntry& e : listed())
        if (move_from(e.move) == sq(name)) out.push_back(e);
    return out;
}

class Movegen : public EngineTest {};

TEST_F(Movegen, InitialPositionHasTwentyQuietMoves) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    genmoves();
    auto moves = listed();
    EXPECT_EQ(moves.size(), 20u);
    // Only the sign is pinned for quiet moves, so their exact scores may change without breaking
    // this test.
    for (const MoveEntry& e : moves) EXPECT_LT(e.score, 0) << movetext(e.move);
    // gencaptures refills the same ply 0 list, so with nothing to capture its end must come back
    // to 0 rather than stay at 20.
    gencaptures();
    EXPECT_EQ(move_end[0], 0);
}

TEST_F(Movegen, PromotionOrderAndScores) {
    // The e7 pawn can push to e8 or take the rook on d8, each with four promotion pieces, which
    // makes the eight entries. Filtering by e7 drops the king's moves.
    setup("3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1");
    genmoves();
    auto moves = from("e7");
    ASSERT_EQ(moves.size(), 8u);
    const int pieces[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
    for (int i = 0; i < 4; i++) {
        // Entries 0 to 3 are the push and 4 to 7 the capture. Their flags differ only in the low
        // bit, 0x60 against 0x61.
        EXPECT_EQ(moves[i].move, make_move(sq("e7"), sq("e8"), 0x60, pieces[i]));
        EXPECT_EQ(moves[i].score, piece_value[pieces[i]] - 100);
        EXPECT_EQ(moves[4 + i].move, make_move(sq("e7"), sq("d8"), 0x61, pieces[i]));
        EXPECT_EQ(moves[4 + i].score, piece_value[pieces[i]] + piece_value[ROOK] + 5 - 200);
    }
    // The literal fixes the packing of a move word: the from-square in the low byte (0x58, e7),
    // then the to-square (0x48, e8), the flags 0x60, and the promotion piece in the top byte, 6
    // for the queen.
    EXPECT_EQ(moves[0].move, 0x06604858u);
    gencaptures();
    auto captures = listed();
    // Both queen promotions stay, the plain push included, while the other three pieces are left
    // out even when they capture.
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(captures[0].move, moves[0].move);
    EXPECT_EQ(captures[1].move, moves[4].move);
}

TEST_F(Movegen, EnPassantComesLastFromTheHSideFirst) {
    setup("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    genmoves();
    auto moves = listed();
    // The size is asserted first because it is unsigned: with fewer than two entries the
    // subtraction below would wrap to a huge index.
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[moves.size() - 2].move, make_move(sq("e5"), sq("d6"), 0x29, WHITE_PAWN));
    EXPECT_EQ(moves[moves.size() - 1].move, make_move(sq("c5"), sq("d6"), 0x29, WHITE_PAWN));
    EXPECT_EQ(moves[moves.size() - 1].score, 1);
    EXPECT_EQ(moves[moves.size() - 2].score, 1);

    // Black to move with a single pawn able to take on d3, so that capture is the last entry.
    setup("4k3/8/8/8/3PpP2/8/8/4K3 b - d3 0 1");
    genmoves();
    moves = listed();
    EXPECT_EQ(moves.back().move, make_move(sq("e4"), sq("d3"), 0x29, BLACK_PAWN));
}

TEST_F(Movegen, CastlingNeedsRightsAndEmptySquaresOnly) {
    struct Case {
        const char* fen;
        // In list order, kingside before queenside, since the vectors are compared element by
        // element.
        std::vector<Move> castlings;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {MOVE_E1G1, MOVE_E1C1}},
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", {MOVE_E1G1, MOVE_E1C1}},  // in check: still generated
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", {MOVE_E1G1}},              // b1 occupied
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", {MOVE_E1C1}},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", {}},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", {MOVE_E8G8, MOVE_E8C8}},
        {"r3k2r/8/8/8/8/8/8/4K3 b q - 0 1", {MOVE_E8C8}},
    };
    for (const Case& c : cases) {
        setup(c.fen);
        genmoves();
        std::vector<Move> found;
        for (const MoveEntry& e : listed())
            if (move_flags(e.move) & FLAG_CASTLING) {
                found.push_back(e.move);
                EXPECT_EQ(e.score, -1);
            }
        EXPECT_EQ(found, c.castlings) << c.fen;
        // Castling follows every piece move.
        auto moves = listed();
        // Calling back() on an empty vector is undefined, so cases that expect no castling skip
        // this check.
        if (!found.empty()) {
            EXPECT_EQ(moves.back().move, found.back()) << c.fen;
        }
    }
}

TEST_F(Movegen, CaptureScores) {
    // The queen on d3 can be taken by the c2 pawn, the b4 knight and the e2 king, one capturer for
    // each branch below.
    setup("4k3/8/8/8/1N6/3q4/2P1K3/8 w - - 0 1");
    genmoves();
    // A capture scores the victim's value plus a small extra, 9 for a queen here and 5 for the
    // rook in the promotion test, minus a charge for the capturer: 100 for a pawn, the piece value
    // for a knight, 1500 for the king.
    const int victim = piece_value[QUEEN] + 9;
    int seen = 0;
    for (const MoveEntry& e : listed()) {
        if (move_to(e.move) != sq("d3")) continue;
        seen++;
        if (move_from(e.move) == sq("c2")) {
            EXPECT_EQ(e.score, victim - 100);
            EXPECT_EQ(move_flags(e.move), 0x21);
        } else if (move_from(e.move) == sq("b4")) {
            EXPECT_EQ(e.score, victim - piece_value[KNIGHT]);
            EXPECT_EQ(move_flags(e.move), 0x01);
        } else {
            EXPECT_EQ(e.score, victim - 1500);
            EXPECT_EQ(move_flags(e.move), 0x81);
        }
    }
    // Without this count the test would also pass if no capture on d3 were generated.
    EXPECT_EQ(seen, 3);
}

// A slider direction holding an enemy piece behind an own piece is walked
// but gives no capture.
TEST_F(Movegen, CaptureThroughOwnPieceIsNotGenerated) {
    setup("4k3/4q3/8/8/8/8/4P3/4R2K w - - 0 1");
    gencaptures();
    EXPECT_EQ(move_end[0], 0);
}

// gencaptures lists exactly genmoves' captures and queen promotions, in
// the same order and with the same scores.
TEST_F(Movegen, CaptureListIsTheFilteredFullList) {
    // The second and third entries share one placement with the turn swapped, so both sides'
    // generators are compared.
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1",
        "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1",
    };
    for (const char* fen : fens) {
        setup(fen);
        genmoves();
        std::vector<std::pair<Move, int>> expected;
        for (const MoveEntry& e : listed()) {
            int f = move_flags(e.move);
            bool promotion = f & FLAG_PROMOTION;
            // A rook, bishop or knight promotion that captures has the capture bit set too.
            // Promotions are therefore judged by their piece alone, and the capture bit decides
            // only for the other moves.
            if ((promotion && move_piece(e.move) == QUEEN) || (!promotion && (f & FLAG_CAPTURE)))
                expected.push_back({e.move, e.score});
        }
        gencaptures();
        std::vector<std::pair<Move, int>> got;
        for (const MoveEntry& e : listed()) got.push_back({e.move, e.score});
        EXPECT_EQ(got, expected) << fen;
    }
}

// Generating at one ply leaves the lists of the plies below alone.
TEST_F(Movegen, DeeperPliesLeaveLowerListsIntact) {
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    genmoves();
    checkcondition();
    auto root = listed();
    int root_end = move_end[0];
    // An assertion, because the checks that follow read the list of ply 1, which needs the move to
    // have been accepted.
    ASSERT_EQ(makemove(root[0].move), 1);
    genmoves();
    // move_end[0] is both the end of the root list and the start of the list for ply 1.
    EXPECT_EQ(move_end[0], root_end);
    const int replies = move_end[1] - move_end[0];
    EXPECT_GT(replies, 0);
    // Generating again at ply 1 must start over at move_end[0]. If it appended instead, the reply
    // count would grow.
    gencaptures();
    genmoves();
    EXPECT_EQ(move_end[1] - move_end[0], replies);
    unmakemove();
    EXPECT_EQ(move_end[0], root_end);
    for (int i = 0; i < root_end; i++) EXPECT_EQ(move_stack[i].move, root[i].move);
}

TEST_F(Movegen, PieceOrderFollowsTheSlots) {
    setup("4k3/8/8/8/8/8/8/RN2K3 w - - 0 1");
    genmoves();
    auto moves = listed();
    // King (slot 0) first, then the rook, then the knight.
    EXPECT_EQ(move_from(moves.front().move), SQ_E1);
    EXPECT_EQ(move_from(moves.back().move), SQ_B1);
    // Five king moves, seven rook moves up the a-file and three knight moves. The rook's way east
    // is shut by its own knight on b1, so the groups start at indexes 0, 5 and 12.
    ASSERT_EQ(moves.size(), 5u + 7u + 3u);
    // King targets in the order -16, +16, +1, -1, -15, -17, +17, +15.
    const char* king_targets[5] = {"e2", "f1", "d1", "f2", "d2"};
    // From e1 the offsets +16, +17 and +15 leave the board, so five of the eight remain.
    for (int i = 0; i < 5; i++) EXPECT_EQ(move_to(moves[i].move), sq(king_targets[i])) << i;
    // The rook walks towards rank 8 square by square.
    EXPECT_EQ(move_to(moves[5].move), sq("a2"));
    EXPECT_EQ(move_to(moves[11].move), sq("a8"));
    // Knight targets in the order -33, -31, -18, -14, +14, +18, +31, +33.
    EXPECT_EQ(move_to(moves[12].move), sq("a3"));
    // From b1 only -33, -31 and -14 land on the board; -18 runs off the west edge and the positive
    // offsets off the south.
    EXPECT_EQ(move_to(moves[13].move), sq("c3"));
    EXPECT_EQ(move_to(moves[14].move), sq("d2"));
}

}  // namespace
