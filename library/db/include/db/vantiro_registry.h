// The shelf's stored settings under HKCU "SOFTWARE\Lumeno\VantiroShelf":
// the remembered login (id and password enciphered with AES-CBC under the
// user's settings key and tagged with an HMAC), the migration flag, the book folder, the view and
// sync switches, the two sort choices and the recorded program version.
//
// Everything is read once at construction (a login value of the earlier,
// untagged form is written back tagged as it is read); each setter writes
// its value straight back, except that a sort choice may be kept in memory at once and
// stored later by `storeSortChoices`, so a window can show the list the
// choice asked for before it waits for the disk.  The object has its own
// lock, so the shelf's window thread and its workers may share it.  The
// password is kept only while auto-login is chosen.
#pragma once

#include <mutex>
#include <string>

#include "cipher/cipher.h"
#include "cipher/user_keys.h"
#include "db/ref_count.h"
#include "db/sort_order.h"

namespace lumeno {
class RegistryKeyReading;
}

class VantiroRegistry : public FW::RefCounted<VantiroRegistry> {
 public:
  static constexpr const char16_t* kKeyPath = u"SOFTWARE\\Lumeno\\VantiroShelf";

  // When a sort choice reaches the settings file.
  enum class Store { Now, Later };

  static FW::RefPtr<VantiroRegistry> create();

  // Reads every value again (after storing the sort choices still unstored).
  void load();

  bool isSaveLoginId() const;
  bool isAutoLogin() const;
  std::u16string getId() const;
  std::u16string getPassword() const;
  bool isMigrated() const;
  // Whether the book-folder import left books ungrouped for want of the
  // store, so that its next run asks the store for their series.
  bool hasUngroupedImport() const;
  std::u16string getBookFolder() const;
  bool isUserInfoSync() const;
  bool isThumbnailView() const;
  bool isAdultView() const;
  SortOption getListSort() const;
  SortOption getSerialSort() const;
  std::u16string getVersion() const;

  // Remembers the id (group 0: saveLoginId and id).
  void saveLoginId(bool flag, std::u16string_view id);
  // Remembers the auto-login choice (group 1: autoLogin, id and pass); the
  // password is stored only when `flag` is set, else an empty one is.
  void saveAutoLogin(bool flag, std::u16string_view id, std::u16string_view password);
  // Writes group 0 or 1; other groups write nothing.
  void save(int group);

  void setMigrated(bool flag);
  void setUngroupedImport(bool flag);
  // Sets the folder (the default folder when it names nothing on disk) and writes the result.
  void setBookFolder(std::u16string_view folder);
  void setUserInfoSync(bool flag);
  void setThumbnailView(bool flag);
  void setAdultView(bool flag);
  void setListSort(const SortOption& option, Store when = Store::Now);
  void setSerialSort(const SortOption& option, Store when = Store::Now);
  // Writes the sort choices set with Store::Later since they were last stored.
  void storeSortChoices();
  void setVersion(std::u16string_view version);

 private:
  VantiroRegistry();
  void saveLocked(int group);
  // Marks a sort choice (one of the bits below) as changed and stores it now when asked.
  void sortChoiceChanged(unsigned choice, Store when);
  void storeSortChoicesLocked();
  void ensureBookFolder();
  std::vector<uint8_t> encipherText(std::u16string_view text);
  std::u16string readSealedText(const lumeno::RegistryKeyReading& stored, const char16_t* name);
  std::u16string decipherText(const std::vector<uint8_t>& value, bool* untagged);
  std::u16string decipherSealed(const uint8_t* sealed, size_t size);

  mutable std::mutex mutex_;
  bool saveLoginId_ = false;
  bool autoLogin_ = false;
  std::u16string id_;
  std::u16string password_;
  FW::RefPtr<Crypt::Cipher> cipher_;
  FW::RefPtr<Crypt::Key> key_;  // empty when the user's key file cannot be made
  Crypt::KeyBytes keyBytes_{};   // the same key, for the values' tags
  bool migrated_ = false;
  bool ungroupedImport_ = false;
  std::u16string bookFolder_;
  bool userInfoSync_ = true;
  bool thumbnailView_ = true;
  bool adultView_ = true;
  SortOption listSort_;
  SortOption serialSort_;
  std::u16string version_;
  static constexpr unsigned kListSortChoice = 1, kSerialSortChoice = 2;
  unsigned unstoredSorts_ = 0;
};
