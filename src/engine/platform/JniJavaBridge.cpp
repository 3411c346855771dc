/*
 * Carries calls to static void Java methods over JNI. A call asks the source for an environment,
 * finds the class and the method id in caches that remember failures too, converts the arguments
 * inside a local frame and then invokes the method. Exceptions from these steps are cleared before
 * the next ordinary JNI call, since few JNI functions may run while one is pending. The caches
 * have no lock, so calls on one bridge must not overlap.
 */
#if defined(ZIDI_HAVE_JNI)

#include "engine/platform/JniJavaBridge.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Engine {
namespace {

// Local references made for one call: the arguments and an exception at most.
constexpr jint kLocalsPerCall = 16;
constexpr char16_t kReplacement = 0xFFFD;

// The byte count of the UTF-8 sequence a lead byte opens; 0 for a byte that
// cannot open one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // Lead bytes of the forms 110xxxxx, 1110xxxx and 11110xxx open two, three and four bytes. A
    // continuation byte, 10xxxxxx, matches none of the tests and ends at 0.
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 0;
}

// The code point of the sequence of `length` bytes at the start of `bytes`,
// or none when it is cut short, overlong, a surrogate or out of range.
std::optional<char32_t> DecodeSequence(std::string_view bytes, int length) {
    // Both tables are indexed by length: the payload bits of the lead byte, and the smallest code
    // point that needs that many bytes. The second one exposes overlong forms: C0 80 decodes to 0,
    // which is below 0x80, and is refused.
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Without the zero test a stray byte would decode as code point 0 with length 0, and the loop
    // in Utf16FromUtf8 would never advance.
    if (length == 0 || bytes.size() < static_cast<std::size_t>(length))
        return std::nullopt;
    char32_t code = static_cast<unsigned char>(bytes[0]) & kLeadBits[length];
    // Each further byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return code;
}

// Decodes UTF-8 into UTF-16; each malformed byte becomes U+FFFD, so bad text
// never reaches the JVM's own (and stricter) decoder.
std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // Enough for any input: one to three bytes give one unit, four bytes give two, and a malformed
    // byte gives one.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const int length = SequenceLength(static_cast<unsigned char>(text[i]));
        const std::optional<char32_t> code = DecodeSequence(text.substr(i), length);
        // Steps over one byte rather than the length the lead byte promised, so a good character
        // behind a broken lead survives: C3 41 gives U+FFFD and then "A".
        if (!code) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (*code >= 0x10000) {
            // Above 0xFFFF a character takes a surrogate pair. U+1F600 leaves the offset 0xF600,
            // whose upper bits give 0xD83D and whose lower ten give 0xDE00.
            const char32_t offset = *code - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(*code));
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// FindClass wants slashes: "com.example.Utils" becomes "com/example/Utils".
std::string JniName(std::string_view className) {
    std::string name(className);
    std::replace(name.begin(), name.end(), '.', '/');
    return name;
}

// Call it inside a local frame, which then owns the references made here. For a long[] or a String
// a null `l` means that the JVM could not make the object; the caller has to check for it.
jvalue ToJava(JNIEnv& env, const JavaArgument& argument) {
    struct Visitor {
        JNIEnv& env;
        jvalue operator()(const std::vector<std::int64_t>& values) const {
            jvalue value{};
            const auto size = static_cast<jsize>(values.size());
            value.l = env.NewLongArray(size);
            if (value.l && size > 0) {
                // Copied element by element because jlong need not be the same type as
                // std::int64_t, so the vector's own pointer may not fit the call.
                const std::vector<jlong> longs(values.begin(), values.end());
                env.SetLongArrayRegion(static_cast<jlongArray>(value.l), 0, size, longs.data());
            }
            return value;
        }
        jvalue operator()(int number) const {
            jvalue value{};
            value.i = number;
            return value;
        }
        jvalue operator()(const std::string& text) const {
            const std::u16string utf16 = Utf16FromUtf8(text);
            jvalue value{};
            // The length is passed explicitly, so a NUL inside the text does not end the Java
            // string.
            value.l = env.NewString(reinterpret_cast<const jchar*>(utf16.data()),
                                    static_cast<jsize>(utf16.size()));
            return value;
        }
    };
    return std::visit(Visitor{env}, argument);
}

// Tells which member of the jvalue is in use. An int sits in `i`, so testing its `l` for null
// would say nothing about success.
bool IsObject(const JavaArgument& argument) {
    return !std::holds_alternative<int>(argument);
}

// Java's own words for a thrown exception: its toString().
std::string ExceptionText(JNIEnv& env, jthrowable thrown) {
    jclass objectClass = env.FindClass("java/lang/Object");
    jmethodID toString =
        objectClass ? env.GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
    auto* text = toString ? static_cast<jstring>(env.CallObjectMethod(thrown, toString)) : nullptr;
    // toString() may throw in its turn or answer null. Either way nothing may stay pending,
    // because the caller goes on to make further JNI calls.
    if (env.ExceptionCheck() || !text) {
        env.ExceptionClear();
        return "an exception that cannot describe itself";
    }
    const char* chars = env.GetStringUTFChars(text, nullptr);
    std::string result = chars ? chars : "";
    if (chars)
        env.ReleaseStringUTFChars(text, chars);
    return result;
}

// Clears a pending exception and answers its text; none when nothing was thrown.
std::optional<std::string> TakeException(JNIEnv& env) {
    jthrowable thrown = env.ExceptionOccurred();
    if (!thrown)
        return std::nullopt;
    // Cleared before the text is fetched: ExceptionText looks up a class and calls a method, which
    // JNI forbids while an exception is pending. The local reference keeps the exception object
    // usable after the clearing.
    env.ExceptionClear();
    std::string text = ExceptionText(env, thrown);
    env.DeleteLocalRef(thrown);
    return text;
}

// Logs and clears what the last JNI call threw; false when it threw nothing.
bool ReportException(JNIEnv& env, const std::string& description) {
    const std::optional<std::string> thrown = TakeException(env);
    if (thrown)
        Log::Error("Java call " + description + " failed: " + *thrown);
    return thrown.has_value();
}

// Pops the call's local frame on every way out: the calling thread may never
// return to Java, so its references would otherwise pile up.
class LocalFrame {
public:
    // A failed push makes no frame, so the result is remembered and the destructor pops only what
    // was pushed. Popping regardless would release a frame that belongs to someone else.
    explicit LocalFrame(JNIEnv& env)
        : env_(env), pushed_(env.PushLocalFrame(kLocalsPerCall) == 0) {}
    ~LocalFrame() {
        if (pushed_)
            env_.PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool Pushed() const { return pushed_; }

private:
    JNIEnv& env_;
    bool pushed_;
};

}  // namespace

JniJavaBridge::JniJavaBridge(JNIEnv* environment)
    : source_([environment] { return environment; }) {}

JniJavaBridge::JniJavaBridge(EnvironmentSource source) : source_(std::move(source)) {}

// Global references last until they are deleted, so the source is asked once more here and must
// still be callable. Entries of missing classes hold no reference and are skipped.
JniJavaBridge::~JniJavaBridge() {
    JNIEnv* env = source_ ? source_() : nullptr;
    if (!env)
        return;
    for (auto& [name, entry] : classes_) {
        if (entry.global)
            env->DeleteGlobalRef(entry.global);
    }
}

std::string JniJavaBridge::SignatureOf(const std::vector<JavaArgument>& arguments) {
    struct Visitor {
        const char* operator()(const std::vector<std::int64_t>&) const { return "[J"; }
        const char* operator()(int) const { return "I"; }
        const char* operator()(const std::string&) const { return "Ljava/lang/String;"; }
    };
    std::string signature = "(";
    for (const JavaArgument& argument : arguments)
        signature += std::visit(Visitor{}, argument);
    return signature + ")V";
}

bool JniJavaBridge::LoadClass(const std::string& className) {
    JNIEnv* env = source_ ? source_() : nullptr;
    if (!env) {
        Log::Error("Java class '" + className + "' cannot be loaded: no JNI environment.");
        return false;
    }
    // Fills the same cache that CallStatic uses, so a class loaded ahead costs its first call no
    // lookup, and a missing one is logged now.
    const ClassEntry* entry = FindClassEntry(*env, className);
    return entry && entry->global;
}

void JniJavaBridge::CallStatic(const std::string& className, std::string_view method,
                               std::vector<JavaArgument> arguments) {
    // Made up front because the error lines here and in FindMethod name the whole call.
    const std::string description = DescribeJavaCall(className, method, arguments);
    JNIEnv* env = source_ ? source_() : nullptr;
    if (!env) {
        Log::Error("Java call " + description + " dropped: no JNI environment.");
        return;
    }
    ClassEntry* entry = FindClassEntry(*env, className);
    // Silent on purpose: FindClassEntry logged the missing class when it first looked for it.
    if (!entry || !entry->global)
        return;
    const std::string signature = SignatureOf(arguments);
    jmethodID id = FindMethod(*env, *entry, method, signature, description);
    if (!id)
        return;

    // Opened before the conversions, so that every return below releases what they made. The class
    // is a global reference and the method id is no reference at all, so neither depends on this
    // frame.
    const LocalFrame frame(*env);
    if (!frame.Pushed()) {
        ReportException(*env, description);
        return;
    }
    std::vector<jvalue> values;
    values.reserve(arguments.size());
    for (const JavaArgument& argument : arguments) {
        values.push_back(ToJava(*env, argument));
        // Stops at the first failure, as converting the next argument would call JNI with an
        // exception pending.
        if (IsObject(argument) && !values.back().l) {
            ReportException(*env, description);  // out of memory in the JVM
            return;
        }
    }
    // The array form suits an argument count known only at run time. JNI does not check the values
    // against the method; they fit because the signature and the array both follow `arguments` in
    // order.
    env->CallStaticVoidMethodA(entry->global, id, values.data());
    // A void call shows failure only through a pending exception, so it is checked straight after.
    ReportException(*env, description);
}

// Never answers null: a missing class is an entry without a global reference. The pointer stays
// valid while other classes are added, because a std::map does not move its elements.
JniJavaBridge::ClassEntry* JniJavaBridge::FindClassEntry(JNIEnv& env,
                                                         const std::string& className) {
    if (const auto found = classes_.find(className); found != classes_.end())
        return &found->second;
    ClassEntry& entry = classes_[className];
    const LocalFrame frame(env);
    jclass local = frame.Pushed() ? env.FindClass(JniName(className).c_str()) : nullptr;
    if (!local) {
        // Remembered as missing: one error, not one on every vibration.
        const std::string reason = TakeException(env).value_or("no such class");
        Log::Error("Java class '" + className + "' not found (" + reason +
                   "); its calls are dropped.");
        return &entry;
    }
    // The local reference dies with the frame on return, so only a global one can stay in the
    // cache.
    entry.global = static_cast<jclass>(env.NewGlobalRef(local));
    return &entry;
}

jmethodID JniJavaBridge::FindMethod(JNIEnv& env, ClassEntry& entry, std::string_view method,
                                    const std::string& signature, const std::string& description) {
    // Overloads share a name, so the key joins name and signature, as in "Vibrator([JI)V".
    const std::string key = std::string(method) + signature;
    if (const auto found = entry.methods.find(key); found != entry.methods.end())
        return found->second;
    jmethodID id =
        env.GetStaticMethodID(entry.global, std::string(method).c_str(), signature.c_str());
    if (!id) {
        TakeException(env);  // NoSuchMethodError: the line below says it better
        Log::Error("Java call " + description + " dropped: no static method " +
                   std::string(method) + signature + ".");
    }
    // A null id is stored as well, so a missing method is looked up and logged once per signature.
    entry.methods.emplace(key, id);
    return id;
}

}  // namespace Engine

#endif  // ZIDI_HAVE_JNI
