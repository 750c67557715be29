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

#include "attrlib/IFile.h"
#include "attrlib/MemoryFile.h"
#include "attrlib/QuorException.h"
#include "tool/ConvertFile.h"
#include "tool/ConverterOptions.h"
#include "tool/FatalReport.h"
#include "tool/ListMode.h"
#include "tool/OutputNames.h"
#include "tool/SameFile.h"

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
// rest once `done` is set (under the queue's lock); the worker fills the rest.
struct ListJob {
    QuorString name;
    QuorString outputName;
    FileKey output;
    uint64_t share = 0;  // the most input bytes it may hold in memory

    Direction direction{};
    bool opened = false;    // the input opened
    bool tooLarge = false;  // the input is larger than the share: converted alone, when committed
    MemoryFile converted;  // the whole output, or as much as was made before an error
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

// Runs on a worker: opens the input (its name was checked against the
// outputs in flight), and converts it into memory unless it is too large.
void convertJob(ListJob& job) {
    try {
        std::unique_ptr<IFile> input(QuorOpenFileNoThrow(job.name, eFileOpenRead));
        if (!input) return;
        job.opened = true;
        if (input->size() > int64_t(job.share)) {
            job.tooLarge = true;
            return;
        }
        convertOpened(job.direction, input.get(), &job.converted, job.stats);
    } catch (QuorException* e) {
        job.error = e;
    } catch (const std::bad_alloc&) {
        job.outOfMemory = true;
    }
}

// The worker threads and the queue of jobs waiting for one. Destroying it
// stops the workers: jobs not yet started are left undone.
class ListWorkers {
public:
    explicit ListWorkers(uint32_t count) {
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

    // Waits until the worker is done with `job`.
    void waitFor(ListJob* job) {
        std::unique_lock<std::mutex> guard(lock_);
        finished_.wait(guard, [job] { return job->done; });
    }

private:
    void work() {
        for (;;) {
            ListJob* job;
            {
                std::unique_lock<std::mutex> guard(lock_);
                wake_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
                if (stopping_) return;
                job = waiting_.front();
                waiting_.pop_front();
            }
            convertJob(*job);
            {
                std::lock_guard<std::mutex> guard(lock_);
                job->done = true;
            }
            finished_.notify_one();  // only the committing thread waits
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;      // a job is waiting, or the workers must stop
    std::condition_variable finished_;  // a job is done
    std::deque<ListJob*> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Writes a converted file as one file at a time would have: the same
// checks, messages and bytes, in the same order.
void commit(ListJob& job, ListTally& tally) {
    if (job.tooLarge) {
        // Every file before it is written: it is converted straight to its
        // output, as one file at a time would.
        convertListedFile(job.name, tally);
        return;
    }
    echoListedName(job.name);
    if (!job.opened) {
        reportInputNotOpened(job.name);
        ++tally.failed;
        return;
    }
    std::unique_ptr<IFile> output = openOutput(job.name, job.outputName);
    if (!output) {
        ++tally.failed;
        return;
    }
    announceConversion(job.direction);
    try {
        const std::string& bytes = job.converted.written();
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
        if (!gConverterOptions.keepGoing) throw;
        reportFatal(e);
        ++tally.failed;
    }
}

}  // namespace

void runListOnWorkers(LineReader& reader, uint32_t workerCount, ListTally& tally) {
    // Declared first, so that the workers have stopped before the jobs go.
    std::deque<std::unique_ptr<ListJob>> inFlight;
    ListWorkers workers(workerCount);
    const size_t maxInFlight = size_t(workerCount) * kJobsPerWorker;
    // Each file in flight may hold its share of the budget.
    const uint64_t share = kListBudgetBytes / maxInFlight;
    FileKeys keys;

    auto commitFirst = [&] {
        ListJob& job = *inFlight.front();
        workers.waitFor(&job);
        commit(job, tally);
        inFlight.pop_front();
    };
    auto commitAll = [&] {
        while (!inFlight.empty()) commitFirst();
    };

    QuorString name;
    while (nextListedName(reader, name)) {
        // Its input must be read after any file in flight that writes it.
        if (!inFlight.empty()) {
            FileKey input = keys.of(name);
            for (const std::unique_ptr<ListJob>& job : inFlight) {
                if (!job->output.sameFile(input)) continue;
                commitAll();
                break;
            }
        }
        QuorString outputName = deriveOutputName(name, gConverterOptions.json);
        auto job = std::make_unique<ListJob>(name, outputName, keys.of(outputName));
        job->share = share;
        job->direction = directionOf(name, job->outputName);
        while (inFlight.size() >= maxInFlight) commitFirst();
        workers.add(job.get());
        inFlight.push_back(std::move(job));
    }
    commitAll();
}
