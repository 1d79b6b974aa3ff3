#include "host/testing/page_callbacks.hpp"

#include <gtest/gtest.h>

TEST(PageCallbacks, UnwrapsEvalJsStatements) {
  EXPECT_EQ(
      twk::unwrapEvalJs(
          "if(typeof "
          "tanwick!=='undefined')try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){fire('x')})}catch(e)"
          "{console.log('exception nativeEvalAndFetch : '+e);};"),
      "fire('x')");
  EXPECT_FALSE(twk::unwrapEvalJs("fire('x')"));
  EXPECT_FALSE(twk::unwrapEvalJs("try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){fire('x')})}"));
}
