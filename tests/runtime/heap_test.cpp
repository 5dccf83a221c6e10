// The heap's fixed arena: blocks handed out and given back, neighbours joined again, and
// the failure handler's two answers.
#include "runtime/heap.h"

#include <gtest/gtest.h>

#include "pc/dos_process.h"

namespace {

HeapFailureAnswer ReturnEmpty(uint16_t) {
  return HeapFailureAnswer::ReturnEmpty;
}

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = SetHeapFailureHandler(ReturnEmpty); }
  void TearDown() override { SetHeapFailureHandler(previous); }
  HeapFailureHandler previous = nullptr;
};

TEST_F(HeapTest, BlocksDoNotOverlapAndComeBackWhole) {
  const uint16_t whole = HeapLargestFree();
  uint8_t* a = static_cast<uint8_t*>(HeapAllocate(100));
  uint8_t* b = static_cast<uint8_t*>(HeapAllocate(5000));
  uint8_t* c = static_cast<uint8_t*>(HeapAllocate(3));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(b >= a + 100 && c >= b + 5000);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(void*), 0u);
  for (int i = 0; i < 5000; ++i) b[i] = 0xAA;
  EXPECT_LT(HeapLargestFree(), whole);
  // Given back in an order that leaves a hole first, then joins all three.
  HeapRelease(b);
  HeapRelease(a);
  HeapRelease(c);
  HeapRelease(nullptr);
  EXPECT_EQ(HeapLargestFree(), whole);
}

TEST_F(HeapTest, ARequestThatDoesNotFitReturnsEmptyAndKeepsTheRestUsable) {
  const uint16_t whole = HeapLargestFree();
  EXPECT_EQ(HeapAllocate(static_cast<uint16_t>(whole + 1)), nullptr);
  void* all = HeapAllocate(whole);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(HeapAllocate(1), nullptr);
  HeapRelease(all);
  EXPECT_EQ(HeapLargestFree(), whole);
}

TEST_F(HeapTest, WithoutAHandlerAFailureIsRunTimeError203) {
  SetHeapFailureHandler(nullptr);
  EXPECT_EXIT(HeapAllocate(0xFFFF), ::testing::ExitedWithCode(203), "");
}

}  // namespace
