// Memos to fill a notes file with; see memo_rows.h.
#include "db_testing/memo_rows.h"

#include "platform/text.h"

namespace dbtest {

std::u16string memoText(int32_t id) { return lumeno::u16format(u"%d번째 메모: 다시 읽고 싶은 문장", id); }

// Mark i covers 100 * i to 100 * i + 40, so no two overlap, while the texts count from 1: for i =
// 2 the mark is 200 to 240 and the text memoText(3).
DTOList<ReadInfoDTO> memosOfOneBook(int count) {
  DTOList<ReadInfoDTO> memos;
  for (int i = 0; i < count; ++i) {
    auto memo = ReadInfoDTO::create();
    memo->setDownloadId(1);
    memo->setBookNum(u"100000001");
    memo->setSplitNum(u"01");
    memo->setFileType(u"E");
    memo->setInfoType(ReadInfoDTO::kMemo);
    memo->setContent(u"OEBPS/chapter-03.xhtml");
    memo->setMarkPosition(100 * i);
    memo->setMarkPositionEnd(100 * i + 40);
    memo->setMarkString(u"밑줄 친 문장은 여기까지 이어지며 조금 더 길게 적어 둡니다.");
    memo->setMemo(memoText(i + 1));
    memos.push_back(memo);
  }
  return memos;
}

}  // namespace dbtest
