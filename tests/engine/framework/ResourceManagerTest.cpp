/*
 * Checks a resource manager that queues load requests and completes them in Update, using real
 * files written below a temporary content root. Most tests write a file, request it through a
 * fixture helper that runs one Update, and then inspect what the callbacks recorded: the asset and
 * its kind, or the error text. A parameterized suite runs the failing inputs through the same
 * helper. The later tests talk to the manager directly to check sharing and reference counts,
 * requests made inside callbacks, cancellation and the reported duration. The content root is
 * process-wide, so the fixture sets it before each test and resets it afterwards.
 */
#include "engine/framework/ResourceManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string_view>

#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/framework/BytesAsset.h"
#include "engine/framework/JsonAsset.h"
#include "engine/framework/MaterialAsset.h"
#include "engine/framework/MeshAsset.h"
#include "engine/framework/SoundAsset.h"
#include "support/TempDir.h"
#include "support/alloc/AllocationCounter.h"

using engine::Asset;
using engine::AssetKind;
using engine::ResourceManager;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Holds what the callbacks of a request reported. The two counters, unlike flags, expose a
// callback that fires twice or a request that both succeeds and fails. The null asset and the
// duration of -1 mark fields that no callback has filled in. The asset is borrowed: its reference
// is given back through UnloadAsset.
struct Outcome {
  int successes = 0;
  int failures = 0;
  std::string name;
  const Asset* asset = nullptr;
  std::string error;
  void* userData = nullptr;
  float duration = -1.0f;
};

// The callbacks keep the raw pointer, so the Outcome must live until the request has completed or
// been cancelled. Several requests may share one Outcome: the counters add up, while the other
// fields keep the last report.
engine::LoadAssetCallbacks Recorder(Outcome* out) {
  engine::LoadAssetCallbacks callbacks;
  callbacks.success = [out](const std::string& name, const Asset* asset, float duration,
                            void* userData) {
    ++out->successes;
    out->name = name;
    out->asset = asset;
    out->duration = duration;
    out->userData = userData;
  };
  callbacks.failure = [out](const std::string& name, const std::string& error, void* userData) {
    ++out->failures;
    out->name = name;
    out->error = error;
    out->userData = userData;
  };
  return callbacks;
}

class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_content);
    engine::Paths::SetContentRoot(m_content);
  }
  void TearDown() override { engine::Paths::Reset(); }

  // Replaces a file that already exists, which tests use to change contents behind a loaded asset.
  // Binary mode keeps bytes and line ends as given. The temporary stream closes at the end of its
  // statement, so the file is complete on disk when Write returns.
  void Write(const std::string& relative, const std::string& bytes) {
    const fs::path file = m_content / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }

  // Requests one asset, checks that nothing is called back before Update, then runs Update.
  Outcome Load(const std::string& assetPath) {
    Outcome out;
    // The address of this local is the user data. It is compared but not read through, and no two
    // running calls can share it.
    int tag = 0;
    // Id 0 means the request was not accepted. A path that will be refused still gets a nonzero id
    // here and fails later through its callback, so the failure cases can use this helper too.
    EXPECT_NE(m_resources.LoadAsset(assetPath, Recorder(&out), &tag), 0u);
    EXPECT_EQ(out.successes + out.failures, 0) << "completed inside LoadAsset";
    m_resources.Update();
    EXPECT_EQ(out.successes + out.failures, 1) << assetPath;
    // The callback reports the name as it was requested, even if the file found has a different
    // one, as with a name lacking its extension.
    EXPECT_EQ(out.name, assetPath);
    EXPECT_EQ(out.userData, &tag);
    return out;
  }

  // m_content is built from m_tmp, so it must be declared after it. The root is a subdirectory to
  // let a test place a file outside the root that is still inside the temporary directory.
  testsupport::TempDir m_tmp;
  fs::path m_content = m_tmp / "content";
  ResourceManager m_resources;
};

}  // namespace

TEST_F(ResourceManagerTest, ObjBecomesAFlatMeshWithSharedCornersAndNormals) {
  // A quad given as one polygon (triangulated on load) whose corners share positions and the
  // one normal, plus a triangle reusing a position with another normal.
  Write("artres/Quad.obj",
        "o quad\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vn 0 0 1\nvn 1 0 0\n"
        "f 1//1 2//1 3//1 4//1\n"
        "f 2//2 3//1 1//1\n");
  Outcome out = Load("Assets/artres/Quad.obj");
  ASSERT_EQ(out.successes, 1) << out.error;
  ASSERT_EQ(out.asset->Kind(), AssetKind::Mesh);
  EXPECT_EQ(out.asset->Name(), "Assets/artres/Quad.obj");
  EXPECT_EQ(out.asset->Path(), m_content / "artres/Quad.obj");
  EXPECT_EQ(out.asset->AsJson(), nullptr);
  const engine::MeshAsset* mesh = out.asset->AsMesh();
  ASSERT_NE(mesh, nullptr);
  // Corners are shared by their pair of position and normal. The quad gives 1/1, 2/1, 3/1 and 4/1;
  // the triangle adds 2/2 and finds 3/1 and 1/1 again, hence 5 vertices. The quad splits into two
  // triangles with 6 indices, and the extra triangle brings the total to 9.
  ASSERT_EQ(mesh->Vertices().size(), 5u) << "four quad corners plus vertex 2 with normal 2";
  ASSERT_EQ(mesh->Indices().size(), 9u);
  EXPECT_EQ(mesh->TriangleCount(), 3u);
  for (uint32_t index : mesh->Indices()) EXPECT_LT(index, mesh->Vertices().size());
  // The last triangle: vertex 2 with normal (1,0,0), then the quad's own corners 3 and 1.
  const auto& v = mesh->Vertices();
  const auto& ix = mesh->Indices();
  // Indices 0 to 5 belong to the quad's two triangles, so the extra triangle starts at 6. OBJ
  // numbers vertices from 1, which makes its vertex 2 the point (1,0,0).
  EXPECT_EQ(v[ix[6]].position, engine::Vector3(1, 0, 0));
  EXPECT_EQ(v[ix[6]].normal, engine::Vector3(1, 0, 0));
  // Its other two corners are the quad's own vertices, not copies.
  auto quadIndexAt = [&](engine::Vector3 p) {
    for (size_t i = 0; i < 6; ++i)
      if (v[ix[i]].position == p) return ix[i];
    // Means not found. It cannot match a real index, because the loop above has checked that they
    // are below the vertex count.
    return uint32_t(~0u);
  };
  EXPECT_EQ(ix[7], quadIndexAt({1, 1, 0}));
  EXPECT_EQ(ix[8], quadIndexAt({0, 0, 0}));
  // Vertex 2 now exists with two normals, so this confirms that the quad still uses the first one
  // at its corners.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(v[ix[i]].normal, engine::Vector3(0, 0, 1));
}

TEST_F(ResourceManagerTest, ObjCornersWithoutNormalsGetTheirFacesNormal) {
  // The normal follows from the winding: the edges from the first corner are (0,0,2) and (2,0,0),
  // their cross product is (0,4,0), and scaled to unit length that is (0,1,0). Swapping two
  // corners in the face line would turn it to (0,-1,0).
  Write("tri.obj", "v 0 0 0\nv 0 0 2\nv 2 0 0\nf 1 2 3\n");
  Outcome out = Load("Assets/tri.obj");
  ASSERT_EQ(out.successes, 1) << out.error;
  const engine::MeshAsset* mesh = out.asset->AsMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Vertices().size(), 3u);
  for (const auto& vertex : mesh->Vertices()) {
    EXPECT_FLOAT_EQ(vertex.normal.x, 0.0f);
    EXPECT_FLOAT_EQ(vertex.normal.y, 1.0f);
    EXPECT_FLOAT_EQ(vertex.normal.z, 0.0f);
  }
}

TEST_F(ResourceManagerTest, MatJsonBecomesAMaterial) {
  Write("artres/Red.mat.json",
        R"({"shader": "Standard", "color": [1, 0.5, 0.25, 0.75], "floats": {"_Glossiness": 0.5}})");
  // Covers the optional parts of a material: the upper-case extension is still recognized, a color
  // of three numbers gets alpha 1, and a missing "floats" object gives an empty set.
  Write("artres/Plain.MAT.JSON", R"({"shader": "Unlit", "color": [0, 0, 1]})");
  Outcome red = Load("Assets/artres/Red.mat.json");
  ASSERT_EQ(red.successes, 1) << red.error;
  const engine::MaterialAsset* mat = red.asset->AsMaterial();
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(mat->Shader(), "Standard");
  EXPECT_EQ(mat->GetColor(), (engine::Color{1.0f, 0.5f, 0.25f, 0.75f}));
  EXPECT_EQ(mat->GetFloat("_Glossiness"), 0.5f);
  // A float the file does not define yields the caller's fallback, here 3.
  EXPECT_EQ(mat->GetFloat("_Missing", 3.0f), 3.0f);

  Outcome plain = Load("Assets/artres/Plain.MAT.JSON");
  ASSERT_EQ(plain.successes, 1) << plain.error;
  ASSERT_NE(plain.asset->AsMaterial(), nullptr);
  EXPECT_EQ(plain.asset->AsMaterial()->GetColor(), (engine::Color{0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_TRUE(plain.asset->AsMaterial()->Floats().empty());
}

TEST_F(ResourceManagerTest, JsonIsParsedAndANameWithoutExtensionFindsItsJsonFile) {
  Write("Res/EntityRes/MapEmptyEntity.json", R"({"name": "Map", "children": [1, 2]})");
  for (const char* name :
       {"Assets/Res/EntityRes/MapEmptyEntity.json", "Assets/Res/EntityRes/MapEmptyEntity"}) {
    // The first pass is not unloaded, so the second one finds the asset already held. The loop
    // therefore checks that the short name leads to the same file, not that the file is parsed
    // twice.
    Outcome out = Load(name);
    ASSERT_EQ(out.successes, 1) << out.error;
    ASSERT_NE(out.asset->AsJson(), nullptr);
    EXPECT_EQ(out.asset->AsJson()->Json()["name"], "Map");
    EXPECT_EQ(out.asset->AsJson()->Json()["children"].size(), 2u);
  }
}

TEST_F(ResourceManagerTest, WavAndOggBecomeSoundReferencesAndOtherFilesBytes) {
  // Neither this text nor the one below is playable audio, yet both load. Loading a sound records
  // where the file is and does not decode it, although an empty file is rejected, as the
  // EmptySound case shows.
  Write("artres/click.wav", "RIFF....WAVE");
  Write("artres/theme.OGG", "OggS");
  // The length is passed because the text contains a zero byte, at which a plain C string would
  // end after two bytes. Four leading bytes, the six characters of " table" and the literal's
  // closing zero make 11. The comparison below thus shows that zero bytes survive loading.
  const std::string table("\x08\x01\x00\xff table", 11);
  Write("DataTable/all.bytes", table);
  for (const char* name : {"Assets/artres/click.wav", "Assets/artres/theme.OGG"}) {
    Outcome out = Load(name);
    ASSERT_EQ(out.successes, 1) << out.error;
    ASSERT_NE(out.asset->AsSound(), nullptr) << name;
    EXPECT_EQ(out.asset->Path(), engine::Paths::ResolveAsset(name));
  }
  Outcome bytes = Load("Assets/DataTable/all.bytes");
  ASSERT_EQ(bytes.successes, 1) << bytes.error;
  ASSERT_NE(bytes.asset->AsBytes(), nullptr);
  EXPECT_EQ(bytes.asset->AsBytes()->Bytes(), table);
  EXPECT_EQ(bytes.asset->AsSound(), nullptr);
}

// The name becomes the last part of the generated test name, so it must be unique in the list and
// may hold only letters, digits and underscores.
struct FailureCase {
  const char* name;
  const char* file;  // written under the content root when set
  const char* contents;
  const char* assetPath;
  const char* expected;  // part of the error text
};

// Joins the fixture with a parameter source, which gives TEST_P both the Write and Load helpers
// and GetParam.
class ResourceManagerFailure : public ResourceManagerTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ResourceManagerFailure, EndsInTheFailureCallbackWithAClearText) {
  const FailureCase& c = GetParam();
  if (c.file) Write(c.file, c.contents);
  // Something real just outside the content root, for the climbing paths to aim at.
  std::ofstream(m_tmp / "secret.txt") << "outside";
  Outcome out = Load(c.assetPath);
  EXPECT_EQ(out.successes, 0);
  ASSERT_EQ(out.failures, 1);
  EXPECT_THAT(out.error, HasSubstr(c.expected));
  // The message quotes the path as requested, so the empty path has to appear as ''.
  EXPECT_THAT(out.error, HasSubstr(std::string("'") + c.assetPath + "'"));
  // A failed load leaves no entry behind, so its caller has nothing to unload.
  EXPECT_EQ(m_resources.LoadedCount(), 0u);
}

// Some rows depend on their setup. Writing dir.json/inner.txt makes dir.json a directory, so the
// path has a known extension but names no regular file. ClimbsOutDeeper creates a/ so that
// a/../../secret.txt would really reach the file outside the root. The OBJ rows go past both ends
// of the range: indices start at 1, so 0 is invalid, and 9 exceeds the 3 vertices. Material errors
// must name the offending key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceManagerFailure,
    ::testing::Values(
        FailureCase{"Missing", nullptr, "", "Assets/nothing.txt", "no such file"},
        FailureCase{"MissingWithoutExtension", nullptr, "", "Assets/Res/Nothing", "no such file"},
        FailureCase{"Directory", "dir.json/inner.txt", "x", "Assets/dir.json",
                    "not a regular file"},
        FailureCase{"ClimbsOut", nullptr, "", "Assets/../secret.txt", "refused"},
        FailureCase{"ClimbsOutDeeper", "a/b.txt", "x", "Assets/a/../../secret.txt", "refused"},
        FailureCase{"Absolute", nullptr, "", "/elsewhere/file.txt", "refused"},
        FailureCase{"Empty", nullptr, "", "", "refused"},
        FailureCase{"ObjZeroIndex", "bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",
                    "Assets/bad.obj", "OBJ parse failed"},
        FailureCase{"ObjIndexPastTheEnd", "bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n",
                    "Assets/bad.obj", "uses vertex 9 but the file has 3"},
        FailureCase{"ObjNormalPastTheEnd", "bad.obj",
                    "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//4\n", "Assets/bad.obj",
                    "uses normal 4 but the file has 1"},
        FailureCase{"ObjWithoutFaces", "bad.obj", "this is not a mesh\n", "Assets/bad.obj",
                    "no faces"},
        FailureCase{"JsonSyntax", "bad.json", R"({"a": })", "Assets/bad.json", "not valid JSON"},
        FailureCase{"JsonTruncated", "bad.json", R"({"a": [1, 2)", "Assets/bad.json",
                    "not valid JSON"},
        FailureCase{"MaterialNotAnObject", "m.mat.json", "[1]", "Assets/m.mat.json", "JSON object"},
        FailureCase{"MaterialWithoutShader", "m.mat.json", R"({"color": [1, 1, 1, 1]})",
                    "Assets/m.mat.json", "\"shader\""},
        FailureCase{"MaterialBadColor", "m.mat.json", R"({"shader": "S", "color": [1, "x", 0]})",
                    "Assets/m.mat.json", "\"color\""},
        FailureCase{"MaterialShortColor", "m.mat.json", R"({"shader": "S", "color": [1, 0]})",
                    "Assets/m.mat.json", "\"color\""},
        FailureCase{"MaterialBadFloat", "m.mat.json",
                    R"({"shader": "S", "floats": {"_Metallic": "high"}})", "Assets/m.mat.json",
                    "\"_Metallic\""},
        FailureCase{"EmptySound", "s.wav", "", "Assets/s.wav", "empty"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceManagerTest, SameFileIsSharedWhileReferencedAndReadAgainAfterItsLastUnload) {
  Write("Setting/UIFormCfg.json", R"({"version": 1})");
  Outcome first = Load("Assets/Setting/UIFormCfg.json");
  Outcome second = Load("Assets/Setting/UIFormCfg");
  // Prefix and extension are both optional: the three spellings lead to one file and so to one
  // asset, with one reference for each completed load.
  Outcome third = Load("Setting/UIFormCfg.json");
  ASSERT_EQ(first.successes + second.successes + third.successes, 3);
  EXPECT_EQ(second.asset, first.asset);
  EXPECT_EQ(third.asset, first.asset);
  EXPECT_EQ(m_resources.ReferenceCount(first.asset), 3);
  EXPECT_EQ(m_resources.LoadedCount(), 1u);

  // While referenced, a changed file is not read again.
  Write("Setting/UIFormCfg.json", R"({"version": 2})");
  // This load takes a fourth reference, which is why four unloads follow. It still shows version
  // 1, because the asset is held and the new text on disk is not looked at.
  EXPECT_EQ(Load("Assets/Setting/UIFormCfg.json").asset->AsJson()->Json()["version"], 1);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(m_resources.UnloadAsset(first.asset));
  EXPECT_EQ(m_resources.LoadedCount(), 0u);
  // The manager no longer knows this pointer, so one unload too many returns false and does not
  // disturb any count.
  EXPECT_FALSE(m_resources.UnloadAsset(first.asset)) << "already released";

  Outcome fresh = Load("Assets/Setting/UIFormCfg.json");
  ASSERT_EQ(fresh.successes, 1);
  EXPECT_EQ(fresh.asset->AsJson()->Json()["version"], 2);
  EXPECT_EQ(m_resources.ReferenceCount(fresh.asset), 1);
}

// A held asset asked for again by a name seen before (a preloaded form's script at its first
// open) is completed from the hold: the same asset, the file neither resolved nor read again
// (a change on disk does not show, and completing the request allocates nothing), while other
// names of the same file still find it. Once released, its names resolve afresh.
TEST_F(ResourceManagerTest, AHeldAssetAskedForAgainByNameIsCompletedWithoutResolvingItsFile) {
  Write("Res/LuaFiles/offer.lua", "return 1");
  const Outcome held = Load("Assets/Res/LuaFiles/offer.lua");
  ASSERT_EQ(held.successes, 1);
  Write("Res/LuaFiles/offer.lua", "return 2");
  // The order matters. The first name was used by the load above, the second is a new spelling
  // that may allocate while it is resolved, and the third repeats the first to show that it is
  // still remembered after another spelling was used.
  for (const char* name : {"Assets/Res/LuaFiles/offer.lua", "Res/LuaFiles/offer.lua",
                           "Assets/Res/LuaFiles/offer.lua"}) {
    Outcome again;
    engine::LoadAssetCallbacks callbacks;  // records no text: a copied name would allocate
    callbacks.success = [&again](const std::string&, const Asset* asset, float, void*) {
      ++again.successes;
      again.asset = asset;
    };
    ASSERT_NE(m_resources.LoadAsset(name, std::move(callbacks)), 0u);
    // Counting starts after LoadAsset, so the cost of queuing the request is left out and just its
    // completion in Update is measured.
    AllocationCounter::Start();
    m_resources.Update();
    const long allocations = AllocationCounter::Stop();
    ASSERT_EQ(again.successes, 1) << name;
    EXPECT_EQ(again.asset, held.asset) << name;
    EXPECT_EQ(again.asset->AsBytes()->Text(), "return 1") << name;
    if (std::string_view(name) == "Assets/Res/LuaFiles/offer.lua") {
      EXPECT_EQ(allocations, 0) << "a name seen before is not resolved again";
    }
    // Gives back the reference this pass took. Without it the count checked after the loop would
    // be 4, not 1.
    EXPECT_TRUE(m_resources.UnloadAsset(again.asset));
  }
  EXPECT_EQ(m_resources.ReferenceCount(held.asset), 1);
  EXPECT_TRUE(m_resources.UnloadAsset(held.asset));
  EXPECT_EQ(m_resources.LoadedCount(), 0u);

  // Released: the same name reads the file as it is now, and a file gone is reported.
  const Outcome fresh = Load("Assets/Res/LuaFiles/offer.lua");
  ASSERT_EQ(fresh.successes, 1);
  EXPECT_EQ(fresh.asset->AsBytes()->Text(), "return 2");
  EXPECT_TRUE(m_resources.UnloadAsset(fresh.asset));
  fs::remove(m_content / "Res/LuaFiles/offer.lua");
  EXPECT_EQ(Load("Assets/Res/LuaFiles/offer.lua").failures, 1);
}

TEST_F(ResourceManagerTest, RequestsFromCallbacksCompleteOnTheNextUpdate) {
  Write("a.txt", "a");
  Write("b.txt", "b");
  Outcome inner;
  engine::LoadAssetCallbacks outer;
  // Requests made while Update is calling back wait for the next Update. A callback that keeps
  // requesting assets therefore cannot keep a single Update running forever.
  outer.success = [&](const std::string&, const Asset*, float, void*) {
    m_resources.LoadAsset("Assets/b.txt", Recorder(&inner));
    m_resources.LoadAsset("Assets/a.txt", Recorder(&inner));  // already loaded: still later
  };
  m_resources.LoadAsset("Assets/a.txt", outer);
  m_resources.Update();
  EXPECT_EQ(inner.successes, 0);
  // Both requests count as loading, including the one for a.txt, whose asset is already held.
  EXPECT_EQ(m_resources.LoadingCount(), 2u);
  m_resources.Update();
  EXPECT_EQ(inner.successes, 2);
  EXPECT_EQ(m_resources.LoadingCount(), 0u);
}

TEST_F(ResourceManagerTest, CancelledRequestsNeverCallBackEvenFromTheSameBatch) {
  Write("a.txt", "a");
  Outcome later, early;
  // Captured by reference, because the second request gets its id after this callback has been
  // queued. By the time Update runs the callback, the id is filled in.
  ResourceManager::LoadId laterId = 0;
  engine::LoadAssetCallbacks cancelling;
  cancelling.success = [&](const std::string&, const Asset*, float, void*) {
    EXPECT_TRUE(m_resources.CancelLoad(laterId));
  };
  m_resources.LoadAsset("Assets/a.txt", cancelling);
  laterId = m_resources.LoadAsset("Assets/a.txt", Recorder(&later));
  // The file does not exist, so without the cancel this request would end in its failure callback.
  // A cancelled request must skip that one as well.
  const auto earlyId = m_resources.LoadAsset("Assets/missing.txt", Recorder(&early));
  EXPECT_TRUE(m_resources.CancelLoad(earlyId));
  // The id is forgotten after the first cancel, so a repeat returns false.
  EXPECT_FALSE(m_resources.CancelLoad(earlyId));
  m_resources.Update();
  EXPECT_EQ(later.successes + later.failures, 0);
  EXPECT_EQ(early.successes + early.failures, 0);
}

TEST_F(ResourceManagerTest, DurationRunsFromRequestToCompletionOnTheEngineClock) {
  // The clock is process-wide, so it is reset here and again at the end to leave nothing behind
  // for other tests.
  engine::Time::Reset(false);
  Write("a.txt", "a");
  Outcome out;
  m_resources.LoadAsset("Assets/a.txt", Recorder(&out));
  // Two frames of 0.25 s pass between the request and the Update that completes it, which gives
  // the duration of 0.5 expected below.
  engine::Time::BeginFrame(0.25f);
  engine::Time::BeginFrame(0.25f);
  m_resources.Update();
  ASSERT_EQ(out.successes, 1);
  EXPECT_FLOAT_EQ(out.duration, 0.5f);
  engine::Time::Reset(false);
}

TEST_F(ResourceManagerTest, RequestWithoutSuccessCallbackIsRefused) {
  engine::LoadAssetCallbacks onlyFailure;
  // A failure callback alone is not enough. LoadAsset returns just an id, so the success callback
  // is how the asset reaches its user. The refusal shows at once as id 0, with nothing queued.
  onlyFailure.failure = [](const std::string&, const std::string&, void*) {};
  EXPECT_EQ(m_resources.LoadAsset("Assets/a.txt", onlyFailure), 0u);
  EXPECT_EQ(m_resources.LoadingCount(), 0u);
}
