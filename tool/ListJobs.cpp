#include "tool/ListJobs.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "halvane/IFile.h"
#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "tool/ConvertFile.h"
#include "tool/ConverterOptions.h"
#include "tool/ListedNames.h"
#include "tool/OutputNames.h"
#include "tool/SameFile.h"

namespace halvane {

namespace {

// Where a file lies, to tell whether a listed input is the output of a file
// still in flight: the same name in the same folder (known by its identity,
// whatever the path's spelling), or the same existing file. A folder that
// does not exist holds no output, so it matches nothing.
struct FileKey {
    FileIdentity folder{};
    bool folderExists = false;
    std::u16string name;
    FileIdentity identity{};
    bool exists = false;

    bool sameFile(const FileKey& other) const {
        if (exists && other.exists && identity == other.identity) return true;
        return folderExists && other.folderExists && folder == other.folder && name == other.name;
    }
};

// Keys for the names of one list, each folder looked at once.
class FileKeys {
public:
    FileKey of(const QuorString& path) {
        FileKey key;
        QuorString folder = folderOf(path);
        auto known = folders_.find(std::u16string(folder.view()));
        if (known == folders_.end()) {
            FileIdentity identity{};
            bool exists = identifyFile(folder, identity);
            known = folders_.emplace(std::u16string(folder.view()), std::make_pair(exists, identity)).first;
        }
        key.folderExists = known->second.first;
        key.folder = known->second.second;
        key.name = foldedFileName(fileNameOf(path));
        key.exists = identifyFile(path, key.identity);
        return key;
    }

private:
    std::unordered_map<std::u16string, std::pair<bool, FileIdentity>> folders_;
};

// One listed file. The committing thread fills the first part and reads the
// rest once `done` is set (under the queue's lock); the thread that converts
// it fills the rest.
struct ListJob {
    QuorString name;
    QuorString outputName;
    FileKey output;
    // The output did not exist when its key was made, and no file before it
    // in flight writes it, so it does not exist when committed either.
    bool outputAbsent = false;
    uint64_t share = 0;  // the most input bytes it may hold in memory

    Direction direction{};
    bool opened = false;    // the input opened
    bool tooLarge = false;  // the input is larger than the share: converted alone, when committed
    // The whole output, or as much as was made before an error.
    std::unique_ptr<MemoryFile> converted;
    RbfStatistics stats;
    QuorException* error = nullptr;  // owned
    bool outOfMemory = false;
    bool done = false;

    ListJob(const QuorString& name, const QuorString& outputName, FileKey output)
        : name(name), outputName(outputName), output(std::move(output)) {}
    ~ListJob() { delete error; }
    ListJob(const ListJob&) = delete;
    ListJob& operator=(const ListJob&) = delete;
};

// Runs on a worker, or on the committing thread while it waits: opens the
// input (its name was checked against the outputs in flight), and converts
// it into memory unless it is too large.
void convertJob(ListJob& job, const ConverterOptions& options) {
    try {
        std::unique_ptr<IFile> input(QuorOpenFileNoThrow(job.name, eFileOpenRead));
        if (!input) return;
        job.opened = true;
        if (input->size() > int64_t(job.share)) {
            job.tooLarge = true;
            return;
        }
        convertOpened(job.direction, input.get(), job.converted.get(), options, job.stats);
    } catch (QuorException* e) {
        job.error = e;
    } catch (const std::bad_alloc&) {
        job.outOfMemory = true;
    }
}

// The worker threads and the queue of jobs waiting for one. The committing
// thread converts waiting jobs itself rather than sleep, so that with N jobs
// at once it runs N-1 workers. Destroying it stops the workers: jobs not yet
// started are left undone.
class ListWorkers {
public:
    ListWorkers(uint32_t count, const ConverterOptions& options) : options_(options) {
        for (uint32_t i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
    }
    ~ListWorkers() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    ListWorkers(const ListWorkers&) = delete;
    ListWorkers& operator=(const ListWorkers&) = delete;

    void add(ListJob* job) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            waiting_.push_back(job);
        }
        wake_.notify_one();
    }

    // Returns once `job` is converted, converting waiting jobs meanwhile:
    // `job` itself first when no worker has started it (the queue is in
    // list order and `job` is the oldest in flight).
    void finish(ListJob* job) {
        std::unique_lock<std::mutex> guard(lock_);
        while (!job->done) {
            if (waiting_.empty()) {
                finished_.wait(guard);
                continue;
            }
            runFirstWaiting(guard);
        }
    }

private:
    void work() {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) return;
            runFirstWaiting(guard);
            finished_.notify_one();  // only the committing thread waits
        }
    }

    // Takes the first waiting job and converts it with the lock released.
    void runFirstWaiting(std::unique_lock<std::mutex>& guard) {
        ListJob* job = waiting_.front();
        waiting_.pop_front();
        guard.unlock();
        convertJob(*job, options_);
        guard.lock();
        job->done = true;
    }

    const ConverterOptions& options_;
    std::mutex lock_;
    std::condition_variable wake_;      // a job is waiting, or the workers must stop
    std::condition_variable finished_;  // a job is done
    std::deque<ListJob*> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Writes a converted file as one file at a time would have: the same
// checks, messages and bytes, in the same order.
void commit(ListJob& job, const ConverterOptions& options, ListTally& tally) {
    if (job.tooLarge) {
        // Every file before it is written: it is converted straight to its
        // output, as one file at a time would.
        convertListedFile(job.name, options, tally);
        return;
    }
    echoListedName(job.name, options);
    if (!job.opened) {
        reportInputNotOpened(job.name);
        ++tally.failed;
        return;
    }
    std::unique_ptr<IFile> output = openOutput(job.name, job.outputName, options, job.outputAbsent);
    if (!output) {
        ++tally.failed;
        return;
    }
    announceConversion(job.direction);
    try {
        const std::string& bytes = job.converted->written();
        if (!bytes.empty()) output->write(bytes.data(), 1, bytes.size());
        if (job.outOfMemory) throw std::bad_alloc();
        if (job.error) {
            QuorException* e = job.error;
            job.error = nullptr;
            throw e;
        }
        if (job.direction.to == eForm::Rbf) printStatistics(job.stats);
        output->close();
        ++tally.converted;
    } catch (QuorException* e) {
        failListedFile(e, options, tally);
    }
}

using Jobs = std::deque<std::unique_ptr<ListJob>>;

// Whether a file in flight writes the file that `key` names.
bool anySameFile(const Jobs& jobs, const FileKey& key) {
    for (const std::unique_ptr<ListJob>& job : jobs)
        if (job->output.sameFile(key)) return true;
    return false;
}

}  // namespace

void runListOnWorkers(LineReader& reader, const ConverterOptions& options, uint32_t jobs, ListTally& tally) {
    // Declared first, so that the workers have stopped before the jobs go.
    Jobs inFlight;
    // This thread converts too when it would otherwise wait.
    ListWorkers workers(jobs - 1, options);
    const size_t maxInFlight = size_t(jobs) * kInFlightPerJob;
    // Each file in flight may hold its share of the budget.
    const uint64_t share = kListBudgetBytes / maxInFlight;
    FileKeys keys;
    // Output memory goes from file to file rather than back to the heap,
    // unless a file's output grew past the share.
    std::vector<std::unique_ptr<MemoryFile>> spare;

    auto commitFirst = [&] {
        ListJob& job = *inFlight.front();
        workers.finish(&job);
        commit(job, options, tally);
        if (job.converted->written().capacity() <= share) {
            job.converted->clearWritten();
            spare.push_back(std::move(job.converted));
        }
        inFlight.pop_front();
    };
    auto commitAll = [&] {
        while (!inFlight.empty()) commitFirst();
    };

    // A list that cannot be read on (a line too long) ends the run where
    // one file at a time would end it: after the files named before.
    auto nextName = [&](QuorString& name) {
        try {
            return nextListedName(reader, name);
        } catch (QuorException* e) {
            std::unique_ptr<QuorException> listError(e);
            commitAll();  // a failure among them comes first, as it would
            throw listError.release();
        }
    };

    QuorString name;
    while (nextName(name)) {
        // Its input must be read after any file in flight that writes it.
        // One that does not exist yet may be such a file under another name
        // (a link to it), so it waits too.
        if (!inFlight.empty()) {
            FileKey input = keys.of(name);
            if (!input.exists || anySameFile(inFlight, input)) commitAll();
        }
        QuorString outputName = deriveOutputName(name, options.json);
        auto job = std::make_unique<ListJob>(name, outputName, keys.of(outputName));
        job->outputAbsent = !job->output.exists && !anySameFile(inFlight, job->output);
        job->share = share;
        if (spare.empty()) {
            job->converted = std::make_unique<MemoryFile>();
        } else {
            job->converted = std::move(spare.back());
            spare.pop_back();
        }
        job->direction = directionOf(name, job->outputName);
        while (inFlight.size() >= maxInFlight) commitFirst();
        workers.add(job.get());
        inFlight.push_back(std::move(job));
    }
    commitAll();
}

}  // namespace halvane
