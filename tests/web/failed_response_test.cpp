// A page whose making failed is a 500 that says so plainly, whatever the failure: never
// the text of the C++ exception behind it.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "web/web_fixtures.h"

namespace ona::testing {
namespace {

TEST(WebFailures, AFailedPageIsAPlain500) {
  WebData web(DataSet::kSample);
  struct Case {
    std::exception_ptr error;
    const char* message;
  };
  for (const Case& c : {
           Case{std::make_exception_ptr(std::bad_alloc()),
                "<p class=\"error\">The server had not the memory to make this page. Try again "
                "later.</p>"},
           Case{std::make_exception_ptr(std::runtime_error("vector::_M_range_check")),
                "<p class=\"error\">The server could not make this page.</p>"},
       }) {
    const web::Response response = web::failedResponse(*web.store().current(), c.error);
    EXPECT_EQ(response.status, 500);
    EXPECT_NE(response.body.find(c.message), std::string::npos) << response.body;
    EXPECT_EQ(response.body.find("std::"), std::string::npos) << response.body;
    EXPECT_EQ(response.body.find("_M_range_check"), std::string::npos) << response.body;
  }
}

}  // namespace
}  // namespace ona::testing
