#include "host/testing/page_callbacks.hpp"

#include <gtest/gtest.h>

TEST(PageCallbacks, ReadsCallbackStatementsBack) {
  EXPECT_EQ(twkParseCallbackStatement("tanwick.require('tanwick/exec').nativeCallback('Dev12',1,\"ok\",0, 0)"),
            (TWKPageCallback{"Dev12", 1, "ok", false}));
  // Message text holding the separators the reader splits on.
  EXPECT_EQ(
      twkParseCallbackStatement("tanwick.require('tanwick/exec').nativeCallback('a.b-c_1',9,{\"x\":\"',1, 0)\"},1, 0)"),
      (TWKPageCallback{"a.b-c_1", 9, Json::object({{"x", "',1, 0)"}}), true}));
  EXPECT_EQ(twkParseCallbackStatement("tanwick.require('tanwick/exec').nativeCallback('',0,null,0, 0)"),
            (TWKPageCallback{"", 0, nullptr, false}));
}

TEST(PageCallbacks, RejectsWhatIsNotACallbackStatement) {
  const char* statements[] = {
      "",
      "console.log(1)",
      "tanwick.require('tanwick/exec').nativeCallback('cb',1,\"ok\",0,0)",   // no blank before the last 0
      "tanwick.require('tanwick/exec').nativeCallback('cb',1,\"ok\",2, 0)",  // flag not 0 or 1
      "tanwick.require('tanwick/exec').nativeCallback('cb',x,\"ok\",0, 0)",  // status not a number
      "tanwick.require('tanwick/exec').nativeCallback('cb',1,{oops},0, 0)",  // message not JSON
      "tanwick.require('tanwick/exec').nativeCallback('cb',1,,0, 0)",
  };
  for (const char* statement : statements) EXPECT_FALSE(twkParseCallbackStatement(statement)) << statement;
}

TEST(PageCallbacks, UnwrapsEvalJsStatements) {
  EXPECT_EQ(
      twkUnwrapEvalJs(
          "if(window.tanwick)try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){fire('x')})}catch(e)"
          "{console.log('exception nativeEvalAndFetch : '+e);};"),
      "fire('x')");
  EXPECT_FALSE(twkUnwrapEvalJs("fire('x')"));
  EXPECT_FALSE(twkUnwrapEvalJs("try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){fire('x')})}"));
}
