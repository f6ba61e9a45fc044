#include "base/fan_out.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace torvelin {
namespace {

struct FanOutCase {
  size_t pieces, takers, slots, helpers;
};

// Every taker gets every piece in order, each from its slot while the slot
// still holds it; the pieces are made in order on the calling thread, never
// more than the slots at once, and no taker runs on two threads at once.
TEST(FanOut, EveryTakerGetsEveryPieceInOrderFromItsSlot) {
  const FanOutCase cases[] = {{1, 1, 1, 0},   {7, 3, 1, 0},   {7, 3, 1, 2},  {40, 10, 3, 1},
                              {40, 10, 9, 3}, {5, 10, 50, 3}, {100, 2, 4, 3}};
  for (const FanOutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pieces << " pieces, " << c.takers << " takers, " << c.slots
                                    << " slots, " << c.helpers << " helpers");
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<size_t>> slotHolds(c.slots);  // the piece in each slot, plus one
    std::vector<std::atomic<size_t>> takenOf(c.pieces);   // how many takers took each piece
    std::vector<std::vector<size_t>> seen(c.takers);      // each taker's pieces, in order
    std::vector<std::atomic<int>> running(c.takers);
    std::atomic<bool> wrong{false};
    size_t made = 0;
    FanOut({c.pieces, c.takers, c.slots,
            [&](size_t piece, size_t slot) {
              EXPECT_EQ(std::this_thread::get_id(), caller);
              EXPECT_EQ(piece, made++);
              EXPECT_EQ(slot, piece % c.slots);
              // The piece it replaces is taken by every taker.
              const size_t before = slotHolds[slot];
              if (before > 0) {
                EXPECT_EQ(takenOf[before - 1], c.takers);
              }
              slotHolds[slot] = piece + 1;
            },
            [&](size_t taker, size_t piece, size_t slot) {
              if (++running[taker] != 1) wrong = true;
              if (slotHolds[slot] != piece + 1) wrong = true;
              seen[taker].push_back(piece);
              ++takenOf[piece];
              --running[taker];
            }},
           c.helpers);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(made, c.pieces);
    std::vector<size_t> all(c.pieces);
    for (size_t i = 0; i < c.pieces; ++i) all[i] = i;
    for (const std::vector<size_t>& pieces : seen) EXPECT_EQ(pieces, all);
  }
}

// Two takers of the same piece run at once on a helper: the first waits
// until it sees the second begin, which only another thread can do.
TEST(FanOut, TakersRunSideBySideOnTheHelpers) {
  std::atomic<bool> secondBegan{false};
  std::atomic<bool> sawIt{false};
  FanOut({1, 2, 1, [](size_t, size_t) {},
          [&](size_t taker, size_t, size_t) {
            if (taker == 1) {
              secondBegan = true;
              return;
            }
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!secondBegan && std::chrono::steady_clock::now() < giveUp) {
              std::this_thread::yield();
            }
            sawIt = secondBegan.load();
          }},
         1);
  EXPECT_TRUE(sawIt);
}

// A failure in making or in taking stops the work and comes out of FanOut,
// the first one thrown, once every thread is done; nothing is made or taken
// after the piece that failed to be made.
TEST(FanOut, AFailureStopsTheRestAndIsThrownAgain) {
  for (const size_t helpers : {size_t{0}, size_t{1}, size_t{3}}) {
    SCOPED_TRACE(testing::Message() << helpers << " helpers");
    std::atomic<size_t> lastTaken{0};
    std::atomic<size_t> madeAfter{0};
    EXPECT_THROW(FanOut({20, 4, 2,
                         [&](size_t piece, size_t) {
                           if (piece > 5) ++madeAfter;
                           if (piece == 5) throw std::runtime_error("no more rows");
                         },
                         [&](size_t, size_t piece, size_t) {
                           for (size_t was = lastTaken;
                                piece > was && !lastTaken.compare_exchange_weak(was, piece);) {
                           }
                         }},
                        helpers),
                 std::runtime_error);
    EXPECT_EQ(madeAfter, 0u);
    EXPECT_LT(lastTaken, 5u);

    std::atomic<int> takesAfter{0};
    try {
      FanOut({50, 3, 4, [](size_t, size_t) {},
              [&](size_t taker, size_t piece, size_t) {
                if (taker == 2 && piece == 10) throw std::logic_error("a full disk");
                if (taker == 2 && piece > 10) ++takesAfter;
              }},
             helpers);
      ADD_FAILURE() << "nothing was thrown";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "a full disk");
    }
    EXPECT_EQ(takesAfter, 0);
  }
}

}  // namespace
}  // namespace torvelin
