// The log-in request and the reading of its reply.
#include "shelf/store_login.h"

#include "platform/text.h"
#include "shelf/store_client.h"

namespace shelf {

LoginOutcome attemptLogin(std::u16string_view id, std::u16string_view password, std::stop_token stop) {
  const TextReply reply = requestText(storeAddress(u"/xml/shelvane_login.asp"), u"UTF-8",
                                      {{u"id", std::u16string(id)}, {u"password", std::u16string(password)}}, true,
                                      std::move(stop));
  // The client's error number is set only when no answer came; an answer
  // that is not text (an error page) is the store's own.
  if (!reply.text) return {{}, reply.errorCode != 0};
  const auto row = replyRoot(*reply.text).findChild(u"row");
  const std::u16string memberNum = attributeText(row, u"member_num");
  if (row.isEmpty() || isErrorRow(row) || memberNum.empty()) return {};
  auto user = User::create();
  user->setMemberNum(memberNum);
  user->setName(attributeText(row, u"name"));
  user->setUserId(attributeText(row, u"user_id"));
  user->setAdult(lumeno::equalsIgnoreCase(attributeText(row, u"adult_yn"), u"True"));
  return {user, false};
}

FW::RefPtr<User> requestLogin(std::u16string_view id, std::u16string_view password, std::stop_token stop) {
  return attemptLogin(id, password, std::move(stop)).user;
}

}  // namespace shelf
