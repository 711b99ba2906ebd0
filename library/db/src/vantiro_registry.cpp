// The shelf's stored settings; see vantiro_registry.h.
#include "db/vantiro_registry.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "cipher/message_tag.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "storebook/book_folders.h"

namespace {

using lumeno::RegistryRoot;
using lumeno::RegistryType;
using lumeno::RegistryValue;

constexpr RegistryRoot kRoot = RegistryRoot::CurrentUser;
// The enciphered value with its vector must fit the original 2048-byte buffer.
constexpr size_t kMaxEncipheredBytes = 2048;
constexpr size_t kVectorBytes = 16;
// A tagged value starts with this byte, which also makes its length one more
// than a multiple of the block size; an untagged value of earlier versions
// (cipher text and vector) is always a whole number of blocks.
constexpr uint8_t kTaggedForm = 1;
constexpr std::string_view kTagPurpose = "settings value";

std::u16string readText(const lumeno::RegistryKeyReading& stored, const char16_t* name) {
  return stored.string(name).value_or(u"");
}

std::vector<uint8_t> readBytes(const lumeno::RegistryKeyReading& stored, const char16_t* name) {
  auto value = stored.value(name);
  return value && value->type == RegistryType::Binary ? value->bytes : std::vector<uint8_t>();
}

void writeText(const char16_t* name, std::u16string_view text) {
  lumeno::writeRegistryValue(kRoot, VantiroRegistry::kKeyPath, name, RegistryValue::string(text));
}

void writeFlag(const char16_t* name, bool flag) { writeText(name, flag ? u"Y" : u"N"); }

void writeBytes(const char16_t* name, std::vector<uint8_t> bytes) {
  lumeno::writeRegistryValue(kRoot, VantiroRegistry::kKeyPath, name, RegistryValue::binary(std::move(bytes)));
}

// The switches that a missing value turns on.
bool readSwitch(const lumeno::RegistryKeyReading& stored, const char16_t* name) {
  std::u16string text = readText(stored, name);
  return text.empty() || text == u"Y";
}

}  // namespace

FW::RefPtr<VantiroRegistry> VantiroRegistry::create() {
  return FW::RefPtr<VantiroRegistry>::adopt(new VantiroRegistry());
}

VantiroRegistry::VantiroRegistry()
    : cipher_(Crypt::Cipher::getInstance(u"AES/CBC/PKCS7Padding")),
      listSort_(sortOptionTable()[kDefaultSortIndex]),
      serialSort_(sortOptionTable()[kDefaultSortIndex]) {
  if (auto key = Crypt::loadUserKey("settings")) {
    key_ = FW::RefPtr<Crypt::Key>::adopt(new Crypt::Key(key->data(), int32_t(key->size())));
    keyBytes_ = *key;
  }
  load();
}

void VantiroRegistry::load() {
  std::lock_guard lock(mutex_);
  storeSortChoicesLocked();
  // One read of the store for every value.
  const lumeno::RegistryKeyReading stored(kRoot, kKeyPath);
  saveLoginId_ = readText(stored, u"saveLoginId") == u"Y";
  autoLogin_ = readText(stored, u"autoLogin") == u"Y";
  migrated_ = readText(stored, u"migration") == u"Y";
  ungroupedImport_ = readText(stored, u"ungroupedImport") == u"Y";
  id_ = readSealedText(stored, u"id");
  password_ = readSealedText(stored, u"pass");
  bookFolder_ = readText(stored, u"bookFolder");
  ensureBookFolder();
  userInfoSync_ = readSwitch(stored, u"userUserInfoSync");
  thumbnailView_ = readSwitch(stored, u"thunmailView");
  adultView_ = readSwitch(stored, u"adultView");
  listSort_ = sortOptionFromStoredText(readText(stored, u"listSort"));
  serialSort_ = sortOptionFromStoredText(readText(stored, u"serialSort"));
  version_ = readText(stored, u"version");
}

bool VantiroRegistry::isSaveLoginId() const {
  std::lock_guard lock(mutex_);
  return saveLoginId_;
}
bool VantiroRegistry::isAutoLogin() const {
  std::lock_guard lock(mutex_);
  return autoLogin_;
}
std::u16string VantiroRegistry::getId() const {
  std::lock_guard lock(mutex_);
  return id_;
}
std::u16string VantiroRegistry::getPassword() const {
  std::lock_guard lock(mutex_);
  return password_;
}
bool VantiroRegistry::isMigrated() const {
  std::lock_guard lock(mutex_);
  return migrated_;
}
bool VantiroRegistry::hasUngroupedImport() const {
  std::lock_guard lock(mutex_);
  return ungroupedImport_;
}
std::u16string VantiroRegistry::getBookFolder() const {
  std::lock_guard lock(mutex_);
  return bookFolder_;
}
bool VantiroRegistry::isUserInfoSync() const {
  std::lock_guard lock(mutex_);
  return userInfoSync_;
}
bool VantiroRegistry::isThumbnailView() const {
  std::lock_guard lock(mutex_);
  return thumbnailView_;
}
bool VantiroRegistry::isAdultView() const {
  std::lock_guard lock(mutex_);
  return adultView_;
}
SortOption VantiroRegistry::getListSort() const {
  std::lock_guard lock(mutex_);
  return listSort_;
}
SortOption VantiroRegistry::getSerialSort() const {
  std::lock_guard lock(mutex_);
  return serialSort_;
}
std::u16string VantiroRegistry::getVersion() const {
  std::lock_guard lock(mutex_);
  return version_;
}

void VantiroRegistry::saveLoginId(bool flag, std::u16string_view id) {
  std::lock_guard lock(mutex_);
  saveLoginId_ = flag;
  id_ = id;
  saveLocked(0);
}

void VantiroRegistry::saveAutoLogin(bool flag, std::u16string_view id, std::u16string_view password) {
  std::lock_guard lock(mutex_);
  autoLogin_ = flag;
  id_ = id;
  password_ = flag ? std::u16string(password) : std::u16string();
  saveLocked(1);
}

void VantiroRegistry::save(int group) {
  std::lock_guard lock(mutex_);
  saveLocked(group);
}

void VantiroRegistry::saveLocked(int group) {
  if (group == 0) {
    writeFlag(u"saveLoginId", saveLoginId_);
    writeBytes(u"id", encipherText(id_));
  } else if (group == 1) {
    writeFlag(u"autoLogin", autoLogin_);
    writeBytes(u"id", encipherText(id_));
    writeBytes(u"pass", encipherText(autoLogin_ ? password_ : std::u16string()));
  }
}

void VantiroRegistry::setMigrated(bool flag) {
  std::lock_guard lock(mutex_);
  migrated_ = flag;
  writeText(u"migration", flag ? u"Y" : u"");
}

void VantiroRegistry::setUngroupedImport(bool flag) {
  std::lock_guard lock(mutex_);
  ungroupedImport_ = flag;
  writeText(u"ungroupedImport", flag ? u"Y" : u"");
}

void VantiroRegistry::setBookFolder(std::u16string_view folder) {
  std::lock_guard lock(mutex_);
  bookFolder_ = folder;
  ensureBookFolder();
  writeText(u"bookFolder", bookFolder_);
}

void VantiroRegistry::setUserInfoSync(bool flag) {
  std::lock_guard lock(mutex_);
  userInfoSync_ = flag;
  writeFlag(u"userUserInfoSync", flag);
}

void VantiroRegistry::setThumbnailView(bool flag) {
  std::lock_guard lock(mutex_);
  thumbnailView_ = flag;
  writeFlag(u"thunmailView", flag);
}

void VantiroRegistry::setAdultView(bool flag) {
  std::lock_guard lock(mutex_);
  adultView_ = flag;
  writeFlag(u"adultView", flag);
}

void VantiroRegistry::setListSort(const SortOption& option, Store when) {
  std::lock_guard lock(mutex_);
  listSort_.assign(option);
  sortChoiceChanged(kListSortChoice, when);
}

void VantiroRegistry::setSerialSort(const SortOption& option, Store when) {
  std::lock_guard lock(mutex_);
  serialSort_.assign(option);
  sortChoiceChanged(kSerialSortChoice, when);
}

void VantiroRegistry::storeSortChoices() {
  std::lock_guard lock(mutex_);
  storeSortChoicesLocked();
}

void VantiroRegistry::sortChoiceChanged(unsigned choice, Store when) {
  unstoredSorts_ |= choice;
  if (when == Store::Now) storeSortChoicesLocked();
}

void VantiroRegistry::storeSortChoicesLocked() {
  if (unstoredSorts_ & kListSortChoice) writeText(u"listSort", storedSortText(listSort_));
  if (unstoredSorts_ & kSerialSortChoice) writeText(u"serialSort", storedSortText(serialSort_));
  unstoredSorts_ = 0;
}

void VantiroRegistry::setVersion(std::u16string_view version) {
  std::lock_guard lock(mutex_);
  version_ = version;
  writeText(u"version", version);
}

void VantiroRegistry::ensureBookFolder() {
  std::error_code ec;
  if (!bookFolder_.empty() && std::filesystem::exists(lumeno::toNativePath(bookFolder_), ec)) return;
  bookFolder_ = lumeno::bookFolders().library;
}

// The form byte, the text's UTF-16LE units enciphered, the 16-byte vector,
// then the tag of everything before it.  An empty text, or one too long for
// the stored form, is stored as no bytes.
std::vector<uint8_t> VantiroRegistry::encipherText(std::u16string_view text) {
  if (text.empty() || !cipher_ || !key_) return {};
  std::vector<uint8_t> plain;
  plain.reserve(text.size() * 2);
  for (char16_t unit : text) {
    plain.push_back(uint8_t(unit & 0xFF));
    plain.push_back(uint8_t(unit >> 8));
  }
  cipher_->init(Crypt::Cipher::ENCRYPT_MODE, key_.get(), nullptr);
  const size_t sealedSize = size_t(cipher_->getOutputSize(int32_t(plain.size()))) + kVectorBytes;
  std::vector<uint8_t> out(1 + sealedSize + std::tuple_size_v<Crypt::MessageTag>);
  if (out.size() > kMaxEncipheredBytes) return {};
  out[0] = kTaggedForm;
  int32_t length =
      cipher_->doFinal(plain.data(), int32_t(plain.size()), out.data() + 1, int32_t(sealedSize - kVectorBytes));
  if (length <= 0 || size_t(length) + kVectorBytes != sealedSize ||
      cipher_->getIV(out.data() + 1 + length, int32_t(kVectorBytes)) != int32_t(kVectorBytes))
    return {};
  const Crypt::MessageTag tag = Crypt::messageTag(keyBytes_, kTagPurpose, out.data(), 1 + sealedSize);
  std::copy(tag.begin(), tag.end(), out.begin() + std::ptrdiff_t(1 + sealedSize));
  return out;
}

// Nothing tells damage to an untagged value (one changed byte of its
// vector changes one letter of the text), so a value read in that form is
// written back at once in the tagged form, under the same name: from then on
// damage to it is found.
std::u16string VantiroRegistry::readSealedText(const lumeno::RegistryKeyReading& stored, const char16_t* name) {
  bool untagged = false;
  std::u16string text = decipherText(readBytes(stored, name), &untagged);
  if (untagged && !text.empty()) {
    if (std::vector<uint8_t> tagged = encipherText(text); !tagged.empty()) writeBytes(name, std::move(tagged));
  }
  return text;
}

// A tagged value whose tag is wrong (damaged, or sealed under another key)
// reads as empty; an untagged one is deciphered as earlier versions stored
// it, and `untagged` says so.
std::u16string VantiroRegistry::decipherText(const std::vector<uint8_t>& value, bool* untagged) {
  if (!cipher_ || !key_) return {};
  constexpr size_t kTagBytes = std::tuple_size_v<Crypt::MessageTag>;
  if (value.size() % kVectorBytes == 1 && value[0] == kTaggedForm && value.size() >= 1 + 2 * kVectorBytes + kTagBytes) {
    const size_t tagged = value.size() - kTagBytes;
    if (!Crypt::tagMatches(keyBytes_, kTagPurpose, value.data(), tagged, value.data() + tagged)) return {};
    return decipherSealed(value.data() + 1, tagged - 1);
  }
  if (value.size() % kVectorBytes == 0 && value.size() >= 2 * kVectorBytes) {
    *untagged = true;
    return decipherSealed(value.data(), value.size());
  }
  return {};
}

// Cipher text followed by its 16-byte vector.  The text is stored as whole
// UTF-16 units, so an odd length means the bytes were never one: a damaged
// tagged value cut to a whole number of blocks reads as the untagged form,
// and its padding comes out valid about once in 256, nearly always leaving
// an odd length.
std::u16string VantiroRegistry::decipherSealed(const uint8_t* value, size_t size) {
  const int32_t sealed = int32_t(size - kVectorBytes);
  auto vector =
      FW::RefPtr<Crypt::AlgorithmParameterSpec>::adopt(new Crypt::IvParameterSpec(value + sealed, int32_t(kVectorBytes)));
  cipher_->init(Crypt::Cipher::DECRYPT_MODE, key_.get(), vector.get());
  std::vector<uint8_t> plain(static_cast<size_t>(sealed));
  int32_t length = cipher_->doFinal(value, sealed, plain.data(), sealed);
  if (length <= 0 || length > sealed || length % 2 != 0) return {};
  std::u16string text;
  for (int32_t i = 0; i < length; i += 2) text.push_back(char16_t(plain[size_t(i)] | (plain[size_t(i) + 1] << 8)));
  return text;
}
