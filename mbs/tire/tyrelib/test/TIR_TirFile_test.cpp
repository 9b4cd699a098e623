/*
 * Checks the way from a tyre property file to a tyre object: reading the text into blocks,
 * collecting the coefficients, and choosing and making the tyre. Most tests take the text of a
 * good data file, edit it, write it to the temporary directory and wrap its path in a data model
 * block. That block goes to a parameter class or to makeTire. A refused tyre is a null pointer,
 * and the reason is looked for in the messages or in the block's error text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "IO_TirFileReader.h"
#include "TIR_ExportTire.h"
#include "TIR_TireParameters_MF61.h"
#include "TIR_TireParameters_PAC2002.h"
#include "TIR_TyreFixture.h"

namespace {

// The stream is a temporary, so the file is flushed and closed before the path is returned and can
// be read at once. Binary mode keeps line ends and odd bytes as given. Writing the same name again
// replaces the earlier content.
std::string writeFile(const std::string& name, const std::string& content) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// A file that cannot be opened gives an empty string, not an error.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TirFileReader, SectionsKeysCommentsQuotesAndVersion) {
  const std::string path = writeFile("reader.tir",
                                     "$ leading comment\r\n"
                                     "[UNITS]\r\n"
                                     "LENGTH = 'meter' $ unit\r\n"
                                     "[MDI_HEADER]\r\n"
                                     "FILE_VERSION = 3.0\r\n"
                                     "  $ indented comment\r\n"
                                     "[MODEL] $ model section\r\n"
                                     "  LONGVL = 16.7 $ reference velocity\r\n"
                                     "PROPERTY_FILE_FORMAT = 'PAC2002' $ model\r\n"
                                     "LONGVL = 99\r\n"
                                     "[TABLE]\r\n"
                                     "1 2 3\r\n"
                                     "[MODEL]\r\n"
                                     "FITTYP = 61");
  IO_TirFileReader reader(path);
  ASSERT_FALSE(reader.isErrorOccured()) << reader.errorText;
  IO_DataModel* model = reader.getDataModel();
  // The repeated MODEL section is a block of its own: UNITS, MDI_HEADER, MODEL, TABLE and MODEL
  // make five.
  ASSERT_EQ(model->getNumOfBlocks(), 5);
  EXPECT_EQ(model->getBlock(0)->blockType, "UNITS");
  // The quotes stay part of the value. The choice of the tyre relies on this when it compares
  // 'PAC2002'.
  EXPECT_EQ(model->getBlock(0)->values[0], "'meter'");
  // FILE_VERSION reaches the sections that start after it. UNITS stands before it and the header
  // contains it, so both stay at undef, while the MODEL block that follows has 3.0.
  EXPECT_EQ(model->getBlock(0)->fileVersion, "undef");
  EXPECT_EQ(model->getBlock(1)->fileVersion, "undef");
  IO_DataModelBlock* first = model->getFirstBlockOfType("MODEL");
  EXPECT_EQ(first->fileVersion, "3.0");
  EXPECT_EQ(first->subName, "-");
  EXPECT_EQ(first->uuid, "noUUID");
  std::string value;
  first->getValue("LONGVL", &value);
  EXPECT_EQ(value, "16.7");  // the first of two
  first->getValue("PROPERTY_FILE_FORMAT", &value);
  EXPECT_EQ(value, "'PAC2002'");
  // A table row has no equals sign, so it adds no key, yet the section still becomes a block.
  EXPECT_EQ(model->getBlock(3)->numOfKeys, 0);
  // The last line of the text has no line end and must still be read.
  EXPECT_EQ(model->getBlock(4)->values[0], "61");
}

TEST(TirFileReader, MissingFileGivesTheOpenError) {
  IO_TirFileReader reader("/nonexistent/tyre.tir");
  EXPECT_EQ(reader.errorText, "ERROR: Could not open file : /nonexistent/tyre.tir\n");
  // After a failed open the reader still hands out a data model, one without blocks.
  EXPECT_EQ(reader.getDataModel()->getNumOfBlocks(), 0);
}

// Bad property files and blocks: no tyre, and a text that names the problem.
TEST(MakeTire, BadInputGivesNullAndAClearText) {
  const std::string good = readAll(tyreDataPath("mf61_205_60R15.tir"));
  // An unreadable data file would make the edits below meaningless, so the test stops here.
  ASSERT_FALSE(good.empty());
  std::string noModel = good;
  // If the searched text is not in the file, find returns npos and replace throws. An edit
  // therefore cannot silently leave the good file as it was. The number is the length of the text
  // being replaced.
  noModel.replace(noModel.find("[MODEL]"), 7, "[MODELL]");
  std::string badNumber = good;
  badNumber.replace(badNumber.find("PKY1 = -15.324"), 14, "PKY1 = -15,324");
  std::string pac = good;
  // The model is matched as text: 61.0 equals 61 as a number but is refused.
  pac.replace(pac.find("FITTYP                   = 61"), 29, "FITTYP = 61.0");
  // Both values make the sine of QDRP1 pi / 2 vanish: 0 gives sin(0) and -2 gives sin(-pi).
  std::string qdrp1Zero = good, qdrp1Two = good;
  qdrp1Zero.replace(qdrp1Zero.find("QDRP1 = 1"), 9, "QDRP1 = 0");
  qdrp1Two.replace(qdrp1Two.find("QDRP1 = 1"), 9, "QDRP1 = -2");
  // The explicit length of 16 keeps the zero bytes, which would otherwise end the string. The
  // literal is split after the first byte because a hexadecimal escape would also take in the E
  // that follows.
  std::string binary(
      "\x7f"
      "ELF\0\0\x01\x02[\x00\xff\xfe=\x80\n\x01",
      16);
  struct Case {
    const char* name;
    std::string content;
    const char* expected;  // in the messages or the block's error text
  } cases[] = {
      {"no_model.tir", noModel, "has no [MODEL] section"},
      {"bad_number.tir", badNumber, "value <-15,324> of key <PKY1> is not a number"},
      {"fittyp.tir", pac, "Tyre model <61.0>"},
      {"truncated.tir", good.substr(0, good.find("[LATERAL_COEFFICIENTS]")),
       "WARNING: Key <PCY1> not found"},
      // the turn-slip moment's csc(QDRP1 pi / 2) is infinite
      {"qdrp1_zero.tir", qdrp1Zero, "QDRP1 = 0.000000 is an even whole number"},
      {"qdrp1_two.tir", qdrp1Two, "QDRP1 = -2.000000 is an even whole number"},
      {"binary.tir", binary, "has no [MODEL] section"},
      {"empty.tir", "", "has no [MODEL] section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto block = tyreBlock(writeFile(c.name, c.content));
    std::string messages;
    std::unique_ptr<TIR_ExportTire> tyre(TIR_ExportTire::makeTire(block.get(), &messages));
    EXPECT_EQ(tyre, nullptr);
    // The reason may be in the messages or in the block's error text depending on where the input
    // fails, so both are searched together.
    EXPECT_NE((messages + block->errorString).find(c.expected), std::string::npos)
        << messages << block->errorString;
  }
}

// Called without a message string, makeTire still leaves the reason in the block. The first block
// lacks the key for the file path. The second has a good file and fails through its mode value
// alone, which the error text quotes.
TEST(MakeTire, BlockProblemsGiveNull) {
  auto noPath = std::make_unique<IO_DataModelBlock>("Force", "1", "tyre", "");
  EXPECT_EQ(TIR_ExportTire::makeTire(noPath.get()), nullptr);
  EXPECT_NE(noPath->errorString.find("Path2TirePar"), std::string::npos);

  auto badMode = tyreBlock(tyreDataPath("mf61_205_60R15.tir"));
  badMode->addKeyValue("UseReducedMode", "maybe");
  EXPECT_EQ(TIR_ExportTire::makeTire(badMode.get()), nullptr);
  EXPECT_NE(badMode->errorString.find("maybe"), std::string::npos);
}

TEST(MakeTire, RelativePathResolvesAgainstTheBlockDirectory) {
  std::string dir = tyreDataPath("");
  // Drops the trailing separator, so the directory and the relative file name must be joined with
  // one.
  dir.pop_back();
  auto block = std::make_unique<IO_DataModelBlock>("Force", "1", "tyre", dir);
  block->addKeyValue("Path2TirePar", "mf61_205_60R15.tir");
  std::string messages;
  std::unique_ptr<TIR_ExportTire> tyre(TIR_ExportTire::makeTire(block.get(), &messages));
  ASSERT_NE(tyre, nullptr) << messages << block->errorString;
  EXPECT_EQ(tyre->getClassName(), "TIR_MF61Tire");
  // A tyre made without problems leaves the messages empty.
  EXPECT_EQ(messages, "");
}

// The MODEL section chooses the tyre: FITTYP wins over PROPERTY_FILE_FORMAT, texts compare
// exactly; a tyre lacking a coefficient of its model is no tyre.
TEST(MakeTire, ModelTextChoosesTheTyre) {
  // These are the complete model lines of the two data files, padding and comment included, and
  // they must match the files exactly to be found.
  const std::string fittyp = "FITTYP                   = 61                $ MF 6.1";
  const std::string format = "PROPERTY_FILE_FORMAT     = 'PAC2002'          $ model";
  // The whole value counts, not its beginning: 6 and 61 extra are refused, and so is PAC2002
  // without quotes or in lower case. FITTYP = 61 in the PAC2002 file selects MF 6.1, whose
  // coefficients that file lacks, so there is no tyre.
  struct Case {
    const char* file;
    const char* model;
    const char* tyre;  // class name, or empty for no tyre
  } cases[] = {
      {"mf61_205_60R15.tir", "FITTYP = 62", "TIR_MF61Tire"},
      {"mf61_205_60R15.tir", "PROPERTY_FILE_FORMAT = 'PAC2002'\nFITTYP = 61", "TIR_MF61Tire"},
      {"mf61_205_60R15.tir", "FITTYP = 61 $ fit type", "TIR_MF61Tire"},
      {"mf61_205_60R15.tir", "FITTYP = 6", ""},
      {"mf61_205_60R15.tir", "FITTYP = 61 extra", ""},
      {"mf61_205_60R15.tir", "PROPERTY_FILE_FORMAT = 'PAC2002'", ""},  // MF 6.1 coefficients
      {"mf61_205_60R15.tir", "LONGVL = 16.7", ""},
      {"pac2002_195_65R15.tir", "PROPERTY_FILE_FORMAT = 'PAC2002' $ model", "TIR_PAC2002Tire"},
      {"pac2002_195_65R15.tir", "PROPERTY_FILE_FORMAT = PAC2002", ""},
      {"pac2002_195_65R15.tir", "PROPERTY_FILE_FORMAT = 'pac2002'", ""},
      {"pac2002_195_65R15.tir", "PROPERTY_FILE_FORMAT = 'PAC2002'\nFITTYP = 61", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    std::string content = readAll(tyreDataPath(c.file));
    // Whichever of the two lines the file contains is replaced, so the case's text alone decides
    // the model.
    const std::string& line = content.find(fittyp) != std::string::npos ? fittyp : format;
    content.replace(content.find(line), line.size(), c.model);
    auto block = tyreBlock(writeFile("model.tir", content));
    std::string messages;
    std::unique_ptr<TIR_ExportTire> tyre(TIR_ExportTire::makeTire(block.get(), &messages));
    EXPECT_EQ(tyre ? tyre->getClassName() : "", c.tyre) << messages;
  }
}

// Required keys: the first occurrence counts, exact names only, defaults for a fixed set of
// keys (which still count as missing), quoted texts of other sections are no coefficients.
TEST(TireParameters, RequiredKeysDefaultsAndMessages) {
  std::string content = readAll(tyreDataPath("mf61_205_60R15.tir"));
  // The file's 2.0005 differs from the default 2.0, so the value read below shows that the default
  // was used.
  content.replace(content.find("PKY4 = 2.0005\n"), 14, "");
  // The name changes from the letter O to the digit zero. For this parameter class that is a
  // different key, so LFZO counts as missing.
  content.replace(content.find("LFZO = 1"), 8, "LFZ0 = 1");
  // The second PKY1 stands at the end of the file, and the first, -15.324, must win.
  content += "[EXTRA]\nPKY1 = 99\n";
  auto block = tyreBlock(writeFile("parameters.tir", content));
  TIR_TireParameters_MF61 parameters(block.get());
  EXPECT_EQ(parameters.getClassName(), "TIR_TireParameters_MF61");
  EXPECT_EQ(parameters.getParameter("PKY4"), 2.0);
  EXPECT_EQ(parameters.getParameter("PKY1"), -15.324);
  // An unknown name gives zero, so the value alone does not tell a missing coefficient from one
  // that is zero.
  EXPECT_EQ(parameters.getParameter("NOT_A_KEY"), 0.0);
  EXPECT_EQ(parameters.nominalLoad, 4000.0);
  EXPECT_EQ(parameters.unloadedRadius, 0.3135);
  // The comparison includes the order of the keys. LFZO has no default and is warned about, while
  // PKY4 is listed here but gets no warning.
  std::vector<std::string> missing = {"LFZO", "PKY4"};
  EXPECT_EQ(parameters.missingKeys, missing);
  EXPECT_EQ(parameters.warningText.find("WARNING: Key <LFZO> not found"), 0u)
      << parameters.warningText;
  EXPECT_EQ(parameters.warningText.find("PKY4"), std::string::npos);
  // The quoted unit texts are not numbers and leave an error text. That alone does not refuse a
  // tyre: the unedited file has the same section and still gives one with empty messages.
  EXPECT_NE(parameters.errorText.find("ERROR: In TIR-file reader in Block UNITS\n"),
            std::string::npos)
      << parameters.errorText;
}

// PAC2002 keys as the files spell them: LFZ0 with the digit zero, QREO with the letter O; the
// defaulted keys still count as missing, a look-alike key is no coefficient.
TEST(TireParameters, PAC2002KeysAndDefaults) {
  std::string content = readAll(tyreDataPath("pac2002_195_65R15.tir"));
  content.replace(content.find("PKY4 = 2.0\n"), 11, "");
  // With the digit zero the key is not recognised, so QREO falls back to its default of 1.
  content.replace(content.find("QREO "), 5, "QRE0 ");
  content.replace(content.find("LFZ0 = 1"), 8, "LFZO = 1");
  auto block = tyreBlock(writeFile("pac2002.tir", content));
  TIR_TireParameters_PAC2002 parameters(block.get());
  EXPECT_EQ(parameters.getClassName(), "TIR_TireParameters_PAC2002");
  EXPECT_EQ(parameters.requiredKeys.size(), 160u);
  EXPECT_EQ(parameters.getParameter("PKY4"), 2.0);
  EXPECT_EQ(parameters.getParameter("QREO"), 1.0);
  EXPECT_EQ(parameters.getParameter("QSX12"), 0.0);
  EXPECT_EQ(parameters.getParameter("PKY1"), -21.92);
  EXPECT_EQ(parameters.nominalLoad, 4000.0);
  EXPECT_EQ(parameters.verticalStiffness, 210000.0);
  // LFZO, as PAC2002 files commonly spell it, is read as LFZ0
  EXPECT_EQ(parameters.getParameter("LFZ0"), 1.0);
  // the camber scale factors default to 1
  for (const char* key : {"LGAX", "LGAY", "LGAZ"}) EXPECT_EQ(parameters.getParameter(key), 1.0);
  // The three edits account for just two of these keys, PKY4 and QREO. LFZ0 is absent from the
  // list because LFZO was accepted in its place. The others, such as QSX4 to QSX14, are not in the
  // data file to begin with.
  std::vector<std::string> missing = {"LGAX", "LGAY", "LGAZ"};
  for (int i = 4; i <= 14; ++i) missing.push_back("QSX" + std::to_string(i));
  missing.push_back("PKY4");
  for (const char* key : {"QDZ10", "QDZ11", "QREO"}) missing.push_back(key);
  EXPECT_EQ(parameters.missingKeys, missing);
  EXPECT_EQ(parameters.warningText.find("QREO"), std::string::npos);
  std::string messages;
  std::unique_ptr<TIR_ExportTire> tyre(TIR_ExportTire::makeTire(block.get(), &messages));
  // Eighteen of the 160 required keys are missing, but each has a default, so a tyre is still
  // made.
  EXPECT_NE(tyre, nullptr) << messages;
  // where the file has both, LFZ0 counts
  content.replace(content.find("LFZO = 1"), 8, "LFZO = 2\nLFZ0 = 0.9");
  auto both = tyreBlock(writeFile("pac2002_both.tir", content));
  EXPECT_EQ(TIR_TireParameters_PAC2002(both.get()).getParameter("LFZ0"), 0.9);
}

// A file that lacks keys no formula reads makes a tyre, without a word; one that lacks a key
// that a formula needs and that has no default makes none, and the text names the key.
TEST(MakeTire, MissingKeysRefuseOnlyWhereAFormulaNeedsThem) {
  // Whether a key is needed depends on the model: without PHY3 the MF 6.1 file still makes a tyre,
  // but the PAC2002 file does not. Where an unneeded and a needed key are dropped together, as
  // with LMUV and PCY1, the refusal must name the needed one.
  struct Case {
    const char* file;
    std::vector<std::string> dropped;
    const char* needed;  // the key named in the refusal, or none
  } cases[] = {
      {"mf61_205_60R15.tir",
       {"LMUV", "PTX1", "PTX2", "PTX3", "PHY3", "PTY1", "PTY2", "QTZ1", "MBELT"},
       nullptr},
      {"mf61_205_60R15.tir", {"LMUV", "PCY1"}, "PCY1"},
      {"mf61_205_60R15.tir", {"QSX4"}, nullptr},  // defaulted
      {"pac2002_195_65R15.tir", {"QTZ1", "MBELT", "QBZ6"}, nullptr},
      {"pac2002_195_65R15.tir", {"QBZ4"}, "QBZ4"},
      {"pac2002_195_65R15.tir", {"PHY3"}, "PHY3"},
  };
  for (const Case& c : cases) {
    std::string content = readAll(tyreDataPath(c.file));
    for (const std::string& key : c.dropped) {
      // The line break before and the space after pin the whole name at the start of a line, so a
      // longer key with the same beginning is not matched.
      const std::size_t at = content.find("\n" + key + " ");
      ASSERT_NE(at, std::string::npos) << key;
      // Removes the line together with its own line end and keeps the one before it. For a break
      // at 0 and the next at 9, nine characters go, from position 1 to 9.
      content.erase(at + 1, content.find('\n', at + 1) - at);
    }
    SCOPED_TRACE(std::string(c.file) + (c.needed ? std::string(" needs ") + c.needed : ""));
    auto block = tyreBlock(writeFile("dropped.tir", content));
    std::string messages;
    std::unique_ptr<TIR_ExportTire> tyre(TIR_ExportTire::makeTire(block.get(), &messages));
    if (c.needed == nullptr) {
      EXPECT_NE(tyre, nullptr) << messages;
      EXPECT_EQ(messages, "");
    } else {
      EXPECT_EQ(tyre, nullptr);
      // The text must both name the key and say that the model needs it, since a missing key that
      // no formula reads is passed over in silence.
      EXPECT_NE(messages.find(std::string("WARNING: Key <") + c.needed + "> not found"),
                std::string::npos)
          << messages;
      EXPECT_NE(messages.find("the tyre model needs it"), std::string::npos) << messages;
    }
  }
}

}  // namespace
