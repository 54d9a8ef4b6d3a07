#include "common/LazyAuthorities.h"

#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/StoredCertificates.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace Corvane::Poco {

namespace {

// The authorities as one PEM bundle, each followed by a line end.
std::string Bundle(const std::vector<std::string>& inAuthorities)
{
    std::string bundle;
    for (const std::string& authority : inAuthorities) {
        bundle += authority;
        bundle += '\n';
    }
    return bundle;
}

// Reads the bundle as the TLS library reads a CA file: every item must go in.
std::size_t AddBundle(X509_STORE* ioStore, const std::string& inBundle)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> input(
        BIO_new_mem_buf(inBundle.data(), static_cast<int>(inBundle.size())), &BIO_free);
    std::unique_ptr<STACK_OF(X509_INFO), void (*)(STACK_OF(X509_INFO)*)> items(
        input ? PEM_X509_INFO_read_bio(input.get(), nullptr, nullptr, nullptr) : nullptr,
        [](STACK_OF(X509_INFO)* inItems) { sk_X509_INFO_pop_free(inItems, X509_INFO_free); });
    if (!items) {
        throw std::runtime_error("The trusted authorities cannot be read");
    }
    std::size_t added = 0;
    for (int i = 0; i < sk_X509_INFO_num(items.get()); ++i) {
        const X509_INFO* item = sk_X509_INFO_value(items.get(), i);
        if ((item->x509 != nullptr && X509_STORE_add_cert(ioStore, item->x509) != 1) ||
            (item->crl != nullptr && X509_STORE_add_crl(ioStore, item->crl) != 1)) {
            throw std::runtime_error("A trusted authority cannot be added");
        }
        added += (item->x509 != nullptr ? 1 : 0) + (item->crl != nullptr ? 1 : 0);
    }
    return added;
}

// What a lazy lookup reads on its first miss; owned by the lookup (freed with it).
struct PendingAuthorities {
    std::vector<std::string> authorities; // set when added; emptied by the thread of the first miss, in call_once
    std::once_flag read;                  // the threads of every miss
};

void ReadOnce(PendingAuthorities& ioPending, X509_STORE* ioStore)
{
    std::call_once(ioPending.read, [&ioPending, ioStore] {
        try {
            const std::size_t added = AddAuthoritiesToStore(ioStore, ioPending.authorities);
            CLOG(LogChannels::kInit, LogLevels::Debug, "Trusted authorities added: " << added);
        } catch (const std::exception& e) {
            CLOG(LogChannels::kInit, LogLevels::Error, "Cannot add the trusted authorities: " << e.what());
        }
        ioPending.authorities.clear();
    });
}

// As the hashed-folder lookup answers: the object now in the store, lent
// without a reference of its own (the caller takes one).
int LookUpAfterReading(X509_LOOKUP* ioLookup, X509_LOOKUP_TYPE inType, const X509_NAME* inName,
                       X509_OBJECT* outObject)
{
    auto* pending = static_cast<PendingAuthorities*>(X509_LOOKUP_get_method_data(ioLookup));
    X509_STORE* store = X509_LOOKUP_get_store(ioLookup);
    if (pending == nullptr || store == nullptr || (inType != X509_LU_X509 && inType != X509_LU_CRL)) {
        return 0;
    }
    ReadOnce(*pending, store);
    int found = 0;
    X509_STORE_lock(store);
    X509_OBJECT* object = X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), inType, inName);
    if (object != nullptr && inType == X509_LU_X509) {
        X509* certificate = X509_OBJECT_get0_X509(object);
        found = X509_OBJECT_set1_X509(outObject, certificate);
        X509_free(certificate); // the reference set1 took
    } else if (object != nullptr) {
        X509_CRL* list = X509_OBJECT_get0_X509_CRL(object);
        found = X509_OBJECT_set1_X509_CRL(outObject, list);
        X509_CRL_free(list);
    }
    X509_STORE_unlock(store);
    return found;
}

void FreePending(X509_LOOKUP* ioLookup)
{
    delete static_cast<PendingAuthorities*>(X509_LOOKUP_get_method_data(ioLookup));
}

// One method for the process: lookups refer to it as long as they live.
X509_LOOKUP_METHOD* LazyMethod()
{
    static X509_LOOKUP_METHOD* const method = [] {
        X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("built-in authorities, read on the first miss");
        if (made != nullptr) {
            X509_LOOKUP_meth_set_get_by_subject(made, &LookUpAfterReading);
            X509_LOOKUP_meth_set_free(made, &FreePending);
        }
        return made;
    }();
    return method;
}

} // namespace

std::size_t AddAuthoritiesToStore(X509_STORE* ioStore, const std::vector<std::string>& inAuthorities)
{
    // Those the store already holds (from the default locations) count as
    // added without being parsed again; parsing is most of the time.
    X509_STORE_lock(ioStore); // a lookup elsewhere may sort its objects meanwhile
    const StoredCertificates stored(ioStore);
    X509_STORE_unlock(ioStore);
    std::vector<std::string> others;
    std::size_t added = 0;
    for (const std::string& authority : inAuthorities) {
        if (stored.Holds(authority)) {
            ++added;
        } else {
            others.push_back(authority);
        }
    }
    if (!others.empty()) {
        added += AddBundle(ioStore, Bundle(others));
    }
    if (added == 0) {
        throw std::runtime_error("No trusted authority could be added");
    }
    return added;
}

void AddLazyAuthorities(X509_STORE* ioStore, std::vector<std::string> inAuthorities)
{
    X509_LOOKUP_METHOD* method = LazyMethod();
    X509_LOOKUP* lookup = method != nullptr ? X509_STORE_add_lookup(ioStore, method) : nullptr;
    if (lookup == nullptr) {
        throw std::runtime_error("The trusted authorities cannot be looked up");
    }
    delete static_cast<PendingAuthorities*>(X509_LOOKUP_get_method_data(lookup)); // a lookup added before
    auto pending = std::make_unique<PendingAuthorities>();
    pending->authorities = std::move(inAuthorities);
    if (X509_LOOKUP_set_method_data(lookup, pending.get()) != 1) {
        throw std::runtime_error("The trusted authorities cannot be looked up");
    }
    pending.release(); // the lookup's now (FreePending)
}

} // namespace Corvane::Poco
