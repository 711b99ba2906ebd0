// download.db: its schema (version 4) with the upgrades from versions 1 to
// 3, the construction of `DownloadDAO`, and the column cipher of the member
// and order numbers.
//
// The creation and upgrade hooks run inside the schema transaction, so an
// upgrade that fails half-way (for instance while copying the old series
// rows) leaves the file exactly at its old version with every row.
#include <array>
#include <cstdint>
#include <vector>

#include "cipher/base64_text.h"
#include "cipher/user_keys.h"
#include "db/download_dao.h"
#include "db/schema.h"
#include "db/sqlite.h"

namespace {

constexpr char16_t kCreateDownload[] =
    u"create table download(id integer primary key autoincrement,service_type integer not null,user_num "
    u"varchar(110),order_num varchar(110),book_num varchar(9),series_num varchar(9),serial_num varchar(9),split_num "
    u"varchar(3),file_type char(1),file_name nvarchar(1024) ,download_time integer,last_read_time integer "
    u",read_progress varchar(6),adult char(1),reader_type char(1))";
constexpr char16_t kCreateBook[] =
    u"create table book(id integer primary key autoincrement,download_id integer not null,bookshelf_id integer "
    u"default 0,book_type integer not null,title nvarchar(90),split_name nvarchar(90),author "
    u"nvarchar(120),publisher nvarchar(40),order_time integer,expire_time integer,file_count INTEGER default 0)";
// Series and serial share book's columns less bookshelf_id, then their count.
constexpr char16_t kCreateSeries[] =
    u"create table series(id integer primary key autoincrement,download_id integer not null,book_type integer not "
    u"null,title nvarchar(90),split_name nvarchar(90),author nvarchar(120),publisher nvarchar(40),order_time "
    u"integer,expire_time integer,series_count integer)";
constexpr char16_t kCreateSerial[] =
    u"create table serial(id integer primary key autoincrement,download_id integer not null,book_type integer not "
    u"null,title nvarchar(90),split_name nvarchar(90),author nvarchar(120),publisher nvarchar(40),order_time "
    u"integer,expire_time integer,serialcount integer default 0)";

constexpr char16_t kIndexDownload[] =
    u"create index ix_download_01 on download(user_num, book_num, series_num, serial_num, split_num, file_type)";
// The merge and the shelf find rows by book file, by serial file and by
// series number; ix_download_01 cannot serve them, as it leads with the
// enciphered member number.  Version 4 added these.
constexpr char16_t kIndexBookFile[] = u"create index ix_download_02 on download(book_num, split_num, file_type)";
constexpr char16_t kIndexSerialFile[] =
    u"create index ix_download_03 on download(serial_num, split_num, file_type)";
constexpr char16_t kIndexSeries[] = u"create index ix_download_04 on download(series_num)";
constexpr char16_t kIndexBook[] = u"create unique index ux_book_01 on book(download_id)";
constexpr char16_t kIndexSeriesEntry[] = u"create unique index ux_series_01 on series(download_id)";
constexpr char16_t kIndexSerial[] = u"create unique index ux_serial_01 on serial(download_id)";

// Version 3 added reader_type; checked first so a file whose version row was
// lost keeps its column.
bool addReaderTypeColumn(SQLiteDatabase& db) {
  return schema::hasColumn(db, u"download", u"reader_type") ||
         db.execSQL(u"alter table download add column reader_type char(1)");
}

// Version 2 rebuilt table series around the new series_count column; the
// old rows keep every column they had, series_count starts NULL.
bool rebuildSeriesTable(SQLiteDatabase& db) {
  return db.execSQL(u"create table temp_series as select * from series") && db.execSQL(u"drop table series") &&
         db.execSQL(kCreateSeries) && db.execSQL(kIndexSeriesEntry) &&
         db.execSQL(
             u"insert into series select id, download_id, book_type, title, split_name, author, publisher, "
             u"order_time, expire_time, null from temp_series") &&
         db.execSQL(u"drop table temp_series");
}

bool addLookupIndexes(SQLiteDatabase& db) {
  return schema::createUnlessPresent(db, u"ix_download_02", kIndexBookFile) &&
         schema::createUnlessPresent(db, u"ix_download_03", kIndexSerialFile) &&
         schema::createUnlessPresent(db, u"ix_download_04", kIndexSeries);
}

std::vector<uint8_t> utf16LittleEndian(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(uint8_t(unit & 0xFF));
    bytes.push_back(uint8_t(unit >> 8));
  }
  return bytes;
}

}  // namespace

FW::RefPtr<DownloadDAO> DownloadDAO::create(std::u16string path) {
  return FW::RefPtr<DownloadDAO>::adopt(new DownloadDAO(std::move(path)));
}

DownloadDAO::DownloadDAO(std::u16string path)
    : Sqlite3Help(std::move(path), kVersion), cipher_(Crypt::Cipher::getInstance(u"AES/ECB/PKCS7Padding")) {
  if (auto key = Crypt::loadUserKey("columns"))
    key_ = FW::RefPtr<Crypt::Key>::adopt(new Crypt::Key(key->data(), int32_t(key->size())));
}

DownloadDAO::~DownloadDAO() {
  // An operation still running on another thread finishes first; another
  // program's hold on the download list is none of this object's business.
  mutex_.waitUntilFreeHere();
}

bool DownloadDAO::onCreate(SQLiteDatabase& db) {
  return schema::createUnlessPresent(db, u"download", kCreateDownload) && addReaderTypeColumn(db) &&
         schema::createUnlessPresent(db, u"ix_download_01", kIndexDownload) && addLookupIndexes(db) &&
         schema::createUnlessPresent(db, u"book", kCreateBook) &&
         schema::createUnlessPresent(db, u"ux_book_01", kIndexBook) &&
         schema::createUnlessPresent(db, u"series", kCreateSeries) &&
         schema::createUnlessPresent(db, u"ux_series_01", kIndexSeriesEntry) &&
         schema::createUnlessPresent(db, u"serial", kCreateSerial) &&
         schema::createUnlessPresent(db, u"ux_serial_01", kIndexSerial);
}

bool DownloadDAO::onUpgrade(SQLiteDatabase& db, int storedVersion, int) {
  if (storedVersion < 2 && !rebuildSeriesTable(db)) return false;
  return addReaderTypeColumn(db) && addLookupIndexes(db);
}

// The cipher keeps state between init and doFinal, so one thread at a time
// uses it; the mutex is recursive, so operations that hold it may call these.
int32_t DownloadDAO::encipherColumn(std::u16string_view text, uint8_t* output, int32_t capacity) {
  if (!cipher_ || !key_) return 0;
  std::lock_guard lock(mutex_);
  const std::vector<uint8_t> bytes = utf16LittleEndian(text);
  cipher_->init(Crypt::Cipher::ENCRYPT_MODE, key_.get(), nullptr);
  if (cipher_->getOutputSize(int32_t(bytes.size())) > capacity) return 0;
  const int32_t written = cipher_->doFinal(bytes.data(), int32_t(bytes.size()), output, capacity);
  return written > 0 ? written : 0;
}

std::u16string DownloadDAO::decipherColumn(const uint8_t* bytes, int32_t count) {
  if (!cipher_ || !key_ || count <= 0) return {};
  std::lock_guard lock(mutex_);
  std::vector<uint8_t> plain(size_t(count) + 2);
  cipher_->init(Crypt::Cipher::DECRYPT_MODE, key_.get(), nullptr);
  const int32_t length = cipher_->doFinal(bytes, count, plain.data(), int32_t(plain.size()));
  if (length < 0 || length > count) return {};
  std::u16string text;
  for (int32_t i = 0; i + 1 < length; i += 2) text.push_back(char16_t(plain[i] | (plain[i + 1] << 8)));
  return text;
}

std::u16string DownloadDAO::encipherToText(std::u16string_view text) {
  std::u16string stored;
  if (text.empty()) return stored;
  std::array<uint8_t, kColumnCapacity> buffer{};
  const int32_t count = encipherColumn(text, buffer.data(), kColumnCapacity);
  if (count > 0) Crypt::encodeBase64Text(buffer.data(), count, stored);
  return stored;
}

std::u16string DownloadDAO::decipherFromText(std::u16string_view stored) {
  if (stored.empty()) return {};
  std::array<uint8_t, kColumnCapacity> buffer{};
  const int count = Crypt::decodeBase64Text(stored, buffer.data(), kColumnCapacity);
  return decipherColumn(buffer.data(), count);
}

int32_t DownloadDAO::decipherOrderNum(std::u16string_view stored) {
  const std::u16string text = decipherFromText(stored);
  size_t at = 0;
  const bool negative = at < text.size() && text[at] == u'-';
  if (negative || (at < text.size() && text[at] == u'+')) ++at;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    if (value > INT32_MAX) return 0;  // not an order number this column can hold
  }
  return int32_t(negative ? -value : value);
}

std::u16string DownloadDAO::stripBraces(std::u16string_view text) {
  if (text.starts_with(u'{')) text.remove_prefix(1);
  if (text.ends_with(u'}')) text.remove_suffix(1);
  return std::u16string(text.substr(0, 36));
}
