// The store's host settings: a value as given (white space around it
// removed), else the default when it is missing, blank or not text.
#include "runenv/store_host_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/registry.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

TEST(StoreHosts, ASettingOrItsDefault) {
  struct Case {
    std::optional<RegistryValue> stored;  // nothing: no value
    std::u16string xmlHost;
  } cases[] = {
      {std::nullopt, u"xml.vantiro.co.kr"},
      {RegistryValue::string(u""), u"xml.vantiro.co.kr"},
      {RegistryValue::string(u"  \t"), u"xml.vantiro.co.kr"},
      {RegistryValue::dword(7), u"xml.vantiro.co.kr"},
      {RegistryValue::string(u"127.0.0.1:8443"), u"127.0.0.1:8443"},
      {RegistryValue::string(u" store.test "), u"store.test"},
  };
  for (const Case& c : cases) {
    testing::TemporaryHome home;
    if (c.stored) {
      ASSERT_TRUE(writeRegistryValue(RegistryRoot::CurrentUser, kStoreSettingsKey, u"XmlHost", *c.stored));
    }
    EXPECT_EQ(storeXmlHost(), c.xmlHost);
    EXPECT_EQ(storeWebHost(), u"www.vantiro.co.kr") << "another setting keeps its default";
    EXPECT_EQ(storeHostSetting(u"BookImageHost", u"img.test"), u"img.test");
  }
}

TEST(StoreHosts, TheWebHostIsItsOwnSetting) {
  testing::TemporaryHome home;
  ASSERT_TRUE(writeRegistryValue(RegistryRoot::CurrentUser, kStoreSettingsKey, u"webhost",
                                 RegistryValue::string(u"127.0.0.1:9000")));
  EXPECT_EQ(storeWebHost(), u"127.0.0.1:9000") << "value names are case-insensitive";
  EXPECT_EQ(storeXmlHost(), u"xml.vantiro.co.kr");
}

}  // namespace
}  // namespace lumeno
