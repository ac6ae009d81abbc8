// Each third-party library is linked and called once for real, as the program uses it.
// Poco comes first: it includes winsock2.h, which must precede windows.h.
#include <Poco/AutoPtr.h>
#include <Poco/DOM/Comment.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/ProcessingInstruction.h>
#include <Poco/DOM/Text.h>
#include <Poco/Event.h>
#include <Poco/FileStream.h>
#include <Poco/Timer.h>
#include <Poco/Util/XMLConfiguration.h>
#include <Poco/XML/XMLWriter.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <windows.h>
#include <zlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Raw deflate (no zlib header, 32 KB window): the encoding of deflated zip entries.
std::vector<unsigned char> RawDeflate(const std::string& text)
{
    z_stream stream = {};
    // Negative window bits tell zlib to leave out its header and checksum. The reading side must
    // pass the same negative value, because raw data carries nothing to recognise it by.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size, so one call with Z_FINISH can write everything and
    // return Z_STREAM_END.
    std::vector<unsigned char> out(deflateBound(&stream, static_cast<uLong>(text.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the worst-case buffer down to the bytes actually written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

TEST(Dependencies, ZlibInflatesARawDeflatedEntry)
{
    std::string text;
    // Repetitive lines compress well, which makes the size check below a sure sign that packing
    // took place.
    for (int i = 0; i < 200; ++i) text += "<res type=\"img\" name=\"SKIN_PIC_" + std::to_string(i) + "\"/>\n";
    std::vector<unsigned char> packed = RawDeflate(text);
    ASSERT_LT(packed.size(), text.size());

    z_stream stream = {};
    ASSERT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    // The unpacked size is known beforehand, so a single inflate call with Z_FINISH is enough.
    std::string unpacked(text.size(), '\0');
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(&unpacked[0]);
    stream.avail_out = static_cast<uInt>(unpacked.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    inflateEnd(&stream);
    EXPECT_EQ(unpacked, text);
}

TEST(Dependencies, PugixmlParsesWideTextKeepingChinese)
{
    // The character type is fixed when pugixml is built, and the wide literals below need it to be
    // wchar_t.
    static_assert(sizeof(pugi::char_t) == sizeof(wchar_t), "pugixml must be built in wide-character mode");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(L"<root><res type=\"str\" name=\"APP_NAME\" value=\"软件管家\"/></root>"));
    pugi::xml_node res = doc.child(L"root").child(L"res");
    EXPECT_STREQ(res.attribute(L"type").value(), L"str");
    EXPECT_EQ(std::wstring(res.attribute(L"value").value()), L"软件管家");
}

TEST(Dependencies, PocoWritesDomAndReadsItBackThroughXmlConfiguration)
{
    using namespace Poco::XML;
    std::wstring wpath = VxTest::OutputDir() + L"\\Setting.xml";
    std::string path(wpath.begin(), wpath.end());

    // AutoPtr takes over the reference that new or a create call hands out, without adding one.
    // The tree keeps its own references to appended nodes, so both sides can release theirs.
    Poco::AutoPtr<Document> doc = new Document;
    Poco::AutoPtr<ProcessingInstruction> pi = doc->createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'");
    Poco::AutoPtr<Comment> comment = doc->createComment("Setting");
    Poco::AutoPtr<Element> root = doc->createElement("Root");
    Poco::AutoPtr<Element> folder = doc->createElement("DownLoadPath");
    Poco::AutoPtr<Text> value = doc->createTextNode("D:\\SoftDownLoad\\下载");
    folder->appendChild(value);
    root->appendChild(folder);
    // The XML declaration must come first in the output, so it is appended before the comment and
    // the root.
    doc->appendChild(pi);
    doc->appendChild(comment);
    doc->appendChild(root);
    {
        // The inner scope closes the stream, so the file is complete on disk before the
        // configuration opens it.
        Poco::FileOutputStream out(path);
        DOMWriter writer;
        writer.setOptions(XMLWriter::PRETTY_PRINT);
        writer.writeNode(out, doc);
    }

    Poco::AutoPtr<Poco::Util::XMLConfiguration> config = new Poco::Util::XMLConfiguration(path);
    // Keys start below the root element, so "Root" is not part of the path.
    EXPECT_EQ(config->getString("DownLoadPath"), "D:\\SoftDownLoad\\下载");
    // Without a default argument, getString reports a missing key by throwing.
    EXPECT_THROW(config->getString("Missing"), Poco::NotFoundException);
}

TEST(Dependencies, PocoTimerTicksOnItsOwnThread)
{
    struct Ticker {
        Poco::Event fired;
        // Atomic because the timer thread counts while the test thread reads.
        std::atomic<int> count{0};
        // Waiting for the second tick proves that the timer repeats. Testing for equality signals
        // the event once, however many ticks follow.
        void OnTimer(Poco::Timer&) { if (++count == 2) fired.set(); }
    } ticker;
    // The first tick comes after 1 ms and later ones every 5 ms. The ticker is declared earlier,
    // so it outlives the timer that calls into it.
    Poco::Timer timer(1, 5);
    timer.start(Poco::TimerCallback<Ticker>(ticker, &Ticker::OnTimer));
    EXPECT_TRUE(ticker.fired.tryWait(5000));
    // A callback in progress is allowed to finish before stop returns.
    timer.stop();
    EXPECT_GE(ticker.count.load(), 2);
}
